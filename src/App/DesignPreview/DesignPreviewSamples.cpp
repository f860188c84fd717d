// The design preview's sample history, meetings and notes.

#include "App/DesignPreview/DesignPreviewData.h"

#include "App/Base/Log.h"
#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Enhancement/BuiltInAIModes.h"
#include "Enhancement/EnhancementOutcome.h"
#include "Support/Clock/LocalTimeZone.h"
#include "Text/TextProcessor.h"

#include <QCoreApplication>
#include <QCoroFuture>

#include <cmath>
#include <cstdint>
#include <map>

namespace DesignPreviewData {
namespace {

// SplitMix64: the same draws for the same seed on every machine.
class SplitMix64
{
public:
    explicit SplitMix64(std::uint64_t state)
        : m_state(state)
    {}
    // Adds the increment first and mixes a copy, so the raw seed is never returned as is. The
    // arithmetic is unsigned and wraps at 64 bits by definition, and that wrapping is part of the
    // result.
    std::uint64_t next()
    {
        // The increment is odd, so the state walks through all 2^64 values before it repeats.
        m_state += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = m_state;
        // Both multipliers are odd and each xor-shift can be undone, so different states never
        // give the same output. Changing a shift or a constant changes the whole sample history
        // drawn from it.
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t m_state;
};

// sampleRecords indexes this list with i % 14, so it must keep at least fourteen entries. The
// position of a text is also its key in sampleAI: moving or inserting one pairs the AI results
// with the wrong dictation.
const QStringList &sampleTexts()
{
    static const QStringList texts{
        QStringLiteral("Na dzisiejszym spotkaniu najpierw omówimy postępy projektu, a potem "
                       "ustalimy kolejne kroki."),
        QStringLiteral("Cześć Marta, przesyłam poprawioną wersję oferty. Daj znać, czy zakres "
                       "prac się zgadza."),
        QStringLiteral("Przypomnij mi jutro o dziesiątej, żeby zadzwonić do księgowej w sprawie "
                       "faktur za wrzesień."),
        QStringLiteral("Wdrożenie na staging przeszło bez błędów. Proszę przetestować formularz "
                       "kontaktowy do końca dnia."),
        QStringLiteral("Lista zakupów: mleko, chleb, jajka, pomidory i kawa."),
        QStringLiteral("W nowej wersji aplikacji skrót klawiszowy działa też w trybie pełnego "
                       "ekranu."),
        QStringLiteral("Dziękuję za wczorajszą rozmowę. W załączniku przesyłam notatkę ze "
                       "spotkania i harmonogram."),
        QStringLiteral("Onboarding musi być prostszy, użytkownik powinien nagrać pierwsze zdanie "
                       "w mniej niż minutę."),
        QStringLiteral("Zamówienie numer cztery osiem dwa jeden zostało wysłane kurierem, "
                       "dostawa w ciągu dwóch dni roboczych."),
        QStringLiteral("W sobotę rano jedziemy na rower, a w niedzielę obiad u rodziców."),
        QStringLiteral("Wygląda dobrze, ale dodaj testy dla pustego pliku i bardzo długiego "
                       "nagrania."),
        QStringLiteral("Trzeba ustalić budżet kampanii na październik i sprawdzić, które reklamy "
                       "najlepiej konwertowały."),
        QStringLiteral("Spóźnię się dziesięć minut, zacznijcie beze mnie."),
        QStringLiteral("Podsumowanie sprintu: zamknęliśmy dwanaście zadań, trzy przechodzą na "
                       "przyszły tydzień."),
    };
    return texts;
}

// What the AI step left for one text. In the table below exactly one of the two optionals is set:
// `text` when the step gave a result, `note` when it failed or was skipped.
struct SampleAI
{
    AIMode mode;
    std::optional<QString> text;
    std::optional<QString> note;
};

// Keyed by the position in sampleTexts. Positions 5, 8, 11 and 13 have no entry, which gives the
// history some dictations without any AI step.
const std::map<int, SampleAI> &sampleAI()
{
    // Built on the first call and kept for the life of the process, so the notes are worded once,
    // at that moment. sampleRecords also relies on this lifetime when it holds a pointer into the
    // map.
    static const std::map<int, SampleAI> outcomes{
        {0, {BuiltInAIModes::cleanup(), std::nullopt, EnhancementFailure::deadline(3).note()}},
        {1,
         {BuiltInAIModes::cleanup(),
          QStringLiteral("Cześć Marta, przesyłam poprawioną wersję oferty. Proszę o potwierdzenie, "
                         "czy zakres prac się zgadza."),
          std::nullopt}},
        {2,
         {BuiltInAIModes::tasks(),
          QStringLiteral("- [ ] Zadzwonić jutro o 10:00 do księgowej w sprawie faktur za "
                         "wrzesień"),
          std::nullopt}},
        {3,
         {BuiltInAIModes::english(),
          QStringLiteral("The staging deployment went through without errors. Please test the "
                         "contact form by the end of the day."),
          std::nullopt}},
        {4, {BuiltInAIModes::cleanup(), std::nullopt, EnhancementSkip::noKey().note()}},
        {6,
         {BuiltInAIModes::email(),
          QStringLiteral("Dzień dobry,\n\ndziękuję za wczorajszą rozmowę. W załączniku przesyłam "
                         "notatkę ze spotkania oraz harmonogram.\n\nPozdrawiam"),
          std::nullopt}},
        {7,
         {BuiltInAIModes::organize(),
          QStringLiteral("Onboarding do uproszczenia:\n- Użytkownik nagrywa pierwsze zdanie w "
                         "mniej niż minutę."),
          std::nullopt}},
        {9, {BuiltInAIModes::cleanup(), std::nullopt, EnhancementFailure::http(401).note()}},
        {10,
         {BuiltInAIModes::cleanup(), std::nullopt,
          EnhancementFailure::rejected(EnhancementRejection::tooShort).note()}},
        {12,
         {BuiltInAIModes::cleanup(), QStringLiteral("Spóźnię się 10 minut, zacznijcie beze mnie."),
          std::nullopt}},
    };
    return outcomes;
}

// `hour`:`minute` on `day`, the next existing time in a gap; the start of
// the day when there is none.
QDateTime atTime(const QDate &day, int hour, int minute, int second, const QTimeZone &zone)
{
    const QDateTime time(day, QTime(hour, minute, second), zone);
    // The zone may be unable to give a valid time for the requested clock reading. Falling back to
    // the start of the day keeps the record on its intended day instead of passing on an invalid
    // date.
    return time.isValid() ? time : day.startOfDay(zone);
}

// Turns compact rows of start, end, track, speaker and text into records, in the order given.
// Start and end are seconds from the beginning of the meeting.
QList<MeetingSegmentRecord> segments(
    const QUuid &meetingID,
    const QList<std::tuple<double, double, MeetingTrack, std::optional<QString>, QString>> &rows)
{
    QList<MeetingSegmentRecord> records;
    for (const auto &[start, end, track, speaker, text] : rows) {
        MeetingSegmentRecord record;
        // Ties the row to its meeting. populate stores the meeting first and its segments
        // afterwards, so this must be the id of the very record returned beside them.
        record.meetingID = meetingID;
        record.track = track;
        record.start = start;
        record.end = end;
        record.text = text;
        record.speaker = speaker;
        records.append(record);
    }
    return records;
}

constexpr MeetingTrack me = MeetingTrack::me;
constexpr MeetingTrack them = MeetingTrack::them;
// Speaker values for the rows below. `none` leaves a row without a label; the labels "1" and "2"
// are the keys that a meeting's speakerNames can map to a name.
const std::optional<QString> none;
const std::optional<QString> one = QStringLiteral("1");
const std::optional<QString> two = QStringLiteral("2");

// The richest of the three samples, with notes, summary, speakers and questions. Its texts cite
// moments of its own transcript, so a change to a row's start has to be carried into the summary,
// the questions and sampleLibraryAnswers.
SampleMeeting sampleBudgetMeeting(const QDateTime &createdAt)
{
    MeetingRecord meeting;
    meeting.createdAt = createdAt;
    meeting.title = QStringLiteral("Budżet marketingu Q4");
    meeting.status = MeetingStatus::completed;
    // In seconds: 47 minutes 12 seconds. The last row ends at 2716, so the transcript fits inside
    // the duration.
    meeting.duration = 2832;
    meeting.appName = QStringLiteral("Zoom");
    // The number after each line is its moment in the meeting, chosen to match the talk: 20 falls
    // in the row from 12.5 to 24, and 626 in the row from 620.5 to 630.
    meeting.noteLines = {
        {QUuid::createUuid(), QStringLiteral("wrzesień 32 tys., ponad połowa na wyszukiwarkę"), 20},
        {QUuid::createUuid(), QStringLiteral("test linkedin: dwie grupy, do 5 tys. zł"), 118},
        {QUuid::createUuid(), QStringLiteral("kreacje: trzy warianty do środy"), 626},
    };
    // The plain notes are derived from noteLines, one line each, so the two forms cannot drift
    // apart when a line is edited.
    QStringList lines;
    for (const MeetingNoteLine &line : std::as_const(meeting.noteLines))
        lines.append(line.text);
    meeting.notes = lines.join(QLatin1Char('\n'));
    // The marks in brackets are minutes and seconds of a row's start with the fraction dropped.
    // For example [1:45] is 105 seconds, the row at 105.5, and [22:13] is 1333 seconds. A mark
    // that matches no row would point at a moment where nobody starts speaking.
    meeting.summary = QStringLiteral(
        "## Podsumowanie\n"
        "- We wrześniu wydaliśmy 32 tys. zł, ponad połowę na reklamy w wyszukiwarce [0:12]\n"
        "- **Kampania na LinkedIn** dała najwięcej zapytań, ale przy wysokim koszcie leada "
        "[0:25]\n\n"
        "## Decyzje\n"
        "- Dwutygodniowy test na LinkedIn na dwóch grupach odbiorców, do 5 tys. zł [1:45]\n"
        "- Wyniki porównujemy na spotkaniu 15 października [1:58]\n\n"
        "## Zadania\n"
        "- Karol: przygotować trzy warianty grafik do środy [10:20]\n"
        "- Ja: zapytać agencję jutro o ofertę na wideo [22:13]\n"
        "- Karol: wysłać podsumowanie liczb po spotkaniu [45:00]\n\n"
        "## Otwarte pytania\n"
        "- Czy agencja skończy wideo przed Black Friday [22:00]\n\n"
        "## Następne kroki\n"
        "- Porównanie wyników testu na spotkaniu 15 października [1:58]\n");
    meeting.summaryTemplateID = QStringLiteral("general");
    meeting.summaryModel = QStringLiteral("openai/gpt-4.1-mini");
    // Label "1" gets a name and label "2" does not, so the sample holds a named and an unnamed
    // speaker side by side.
    meeting.speakerNames = {{QStringLiteral("1"), QStringLiteral("Zofia")}};
    meeting.hasAudio = true;
    meeting.transcriptModel = QStringLiteral("scribe_v2");
    meeting.transcriptAIModel = QStringLiteral("velmora-ai");
    meeting.calendarEventID = QStringLiteral("preview-budget-q4");
    meeting.participants = {QStringLiteral("Zofia Lis"), QStringLiteral("Karol Wrona"),
                            QStringLiteral("Irena Sowa")};
    // The questions are dated 3000 and 3060 seconds after the start, so they come after the 2832
    // seconds of the meeting. sampleMeetings starts it at least two hours before `now`, which
    // keeps both times in the past.
    meeting.questions = {
        {QUuid::createUuid(), QStringLiteral("Ile możemy wydać na test LinkedIn?"),
         QStringLiteral("Na test LinkedIn możemy wydać **do 5 tys. zł** przez dwa tygodnie "
                        "[1:45]. Wyniki porównamy na spotkaniu 15 października [1:58]."),
         std::nullopt, QStringLiteral("openai/gpt-4.1-mini"), createdAt.addSecs(3000)},
        {QUuid::createUuid(), QStringLiteral("Kto co robi po spotkaniu?"),
         QStringLiteral("- Karol: trzy warianty grafik do środy [10:20]\n"
                        "- Ja: zapytanie agencji o ofertę na wideo [22:13]\n"
                        "- Karol: podsumowanie liczb po spotkaniu [45:00]"),
         std::nullopt, QStringLiteral("openai/gpt-4.1-mini"), createdAt.addSecs(3060)},
    };
    // meeting.id is read here without being assigned above: the rows take the id the record was
    // constructed with. Giving the meeting another id after this call would orphan them.
    const auto rows = segments(
        meeting.id,
        {
            {4.0, 11.0, me, none,
             QStringLiteral("Zaczynamy od budżetu na czwarty kwartał. Zosiu, pokażesz liczby?")},
            {12.5, 24.0, them, one,
             QStringLiteral("We wrześniu wydaliśmy trzydzieści dwa tysiące, ponad połowę na "
                            "reklamy w wyszukiwarce.")},
            {25.0, 31.0, them, one,
             QStringLiteral("Najwięcej zapytań dała kampania na LinkedIn, ale koszt leada był "
                            "wysoki.")},
            {95.0, 104.0, me, none,
             QStringLiteral("Czy przesuwamy część październikowego budżetu z wyszukiwarki na "
                            "LinkedIn?")},
            {105.5, 117.0, them, two,
             QStringLiteral("Proponuję dwutygodniowy test na dwóch grupach odbiorców, maksymalnie "
                            "pięć tysięcy.")},
            {118.0, 124.0, them, one,
             QStringLiteral("Zgoda, wyniki porównamy na spotkaniu piętnastego października.")},
            {610.0, 619.0, me, none, QStringLiteral("Kto przygotuje nowe kreacje do testu?")},
            {620.5, 630.0, them, two, QStringLiteral("Przygotuję trzy warianty grafik do środy.")},
            {1320.0, 1331.0, them, one,
             QStringLiteral("Nie wiadomo, czy agencja skończy wideo przed Black Friday.")},
            {1333.0, 1340.0, me, none,
             QStringLiteral("Jutro zapytam agencję o ofertę na wideo i dam znać na kanale.")},
            {2700.0, 2710.0, them, two,
             QStringLiteral("To wszystko z mojej strony, po spotkaniu wyślę podsumowanie liczb.")},
            {2712.0, 2716.0, me, none, QStringLiteral("Dzięki, do usłyszenia.")},
        });
    return {meeting, rows};
}

// A plain finished meeting: no summary, notes or questions, and no speaker labels even on the
// other side's rows.
SampleMeeting sampleStandup(const QDateTime &createdAt)
{
    MeetingRecord meeting;
    meeting.createdAt = createdAt;
    meeting.title = QStringLiteral("Standup zespołu");
    meeting.status = MeetingStatus::completed;
    meeting.duration = 724;
    meeting.appName = QStringLiteral("Teams");
    meeting.hasAudio = true;
    const auto rows = segments(
        meeting.id,
        {
            {3.0, 9.0, me, none,
             QStringLiteral("Szybka runda. Ja dzisiaj kończę eksport spotkań.")},
            {10.0, 19.0, them, none,
             QStringLiteral("Poprawiam formularz płatności, jutro idzie na staging.")},
            {21.0, 27.0, them, none,
             QStringLiteral("Testuję nową wersję aplikacji na starszym systemie, na razie bez "
                            "błędów.")},
            {240.0, 248.0, me, none,
             QStringLiteral("Czy ktoś potrzebuje pomocy z przeglądem kodu?")},
            {250.0, 256.0, them, none,
             QStringLiteral("Tak, zerknij proszę na zmiany w synchronizacji.")},
            {700.0, 705.0, me, none, QStringLiteral("Dzięki, to wszystko na dziś.")},
        });
    return {meeting, rows};
}

// A meeting cut off and resumed, kept in the interrupted state.
SampleMeeting sampleClientCall(const QDateTime &createdAt)
{
    MeetingRecord meeting;
    meeting.createdAt = createdAt;
    meeting.title = QStringLiteral("Rozmowa z klientem: wdrożenie");
    meeting.status = MeetingStatus::interrupted;
    // Stays zero although the rows reach 1860 seconds, so the length of this sample can't be read
    // from its duration.
    meeting.duration = 0;
    meeting.appName = QStringLiteral("Meet");
    meeting.hasAudio = true;
    // The break at 1212 seconds lies in the silence between the row ending at 622 and the one
    // starting at 1840, whose text speaks of the lost connection. Moving rows must keep the break
    // in that gap.
    meeting.interruptions = {1212};
    const auto rows = segments(
        meeting.id,
        {
            {5.0, 14.0, me, none,
             QStringLiteral("Dziękuję za czas. Chciałbym omówić plan wdrożenia na listopad.")},
            {15.5, 27.0, them, none,
             QStringLiteral("Najważniejsze jest dla nas przeszkolenie zespołu przed startem.")},
            {600.0, 610.0, me, none,
             QStringLiteral("Proponuję dwa krótkie szkolenia online i jedno spotkanie na "
                            "miejscu.")},
            {611.0, 622.0, them, none,
             QStringLiteral("Brzmi dobrze. Poproszę ofertę na szkolenia i dostęp testowy dla "
                            "pięciu osób.")},
            {1840.0, 1850.0, me, none,
             QStringLiteral("Wróciłem, zerwało połączenie. Na czym skończyliśmy?")},
            {1851.0, 1860.0, them, none,
             QStringLiteral("Na dostępach testowych. Listę osób wyślę do piątku.")},
        });
    return {meeting, rows};
}

} // namespace

// The result depends on `now`, the zone and the fixed seed, so two runs with the same inputs draw
// the same times and durations. Days run from today backwards, but records within one day are not
// sorted by time.
QList<DictationRecord> sampleRecords(const QDateTime &now, const QTimeZone &zone)
{
    // All draws come from this one generator in loop order: hour, minute, jitter, transcription
    // time and, for records with enhanced text, enhancement time. Adding, removing or reordering a
    // draw, or giving a sampleAI entry a text, shifts the values of everything after it.
    SplitMix64 random(0x5D1B3E47ULL);
    const QDate today = now.toTimeZone(zone).date();
    QList<DictationRecord> records;
    // Forty-two records are three passes through the fourteen texts.
    for (int i = 0; i < 42; ++i) {
        // Spreads the records over fourteen days, about three a day. For i = 20 the product is
        // about 6.67, so six days back; for i = 41 it is about 13.67, so thirteen. The cap holds
        // the range at thirteen if the numbers are changed.
        const int daysBack = std::min(int(double(i) / 42.0 * 14.0), 13);
        const QDate day = today.addDays(-daysBack);
        // Gives hours from 8 to 18. The remainder is taken while the draw is still unsigned;
        // casting first could make it negative.
        const int hour = 8 + int(random.next() % 11);
        const int minute = int(random.next() % 60);
        QDateTime createdAt = atTime(day, hour, minute, 0, zone);
        // A drawn hour of today may still lie ahead. Such a record moves to ten minutes before
        // `now` for i = 0, twenty for i = 1 and so on, which keeps them apart. Just after midnight
        // this can land on the previous day.
        if (createdAt > now)
            createdAt = now.addSecs(-qint64(i + 1) * 600);

        DictationRecord record;
        record.createdAt = createdAt.toUTC();
        record.text = sampleTexts().at(i % 14);
        record.status = DictationStatus::completed;
        // True for i = 5, 18 and 31. Because 13 and 14 differ, the file source falls on a
        // different text each time (5, 4 and 3) instead of sticking to one.
        record.source = i % 13 == 5 ? DictationSource::file : DictationSource::dictation;
        record.language = QStringLiteral("pl");
        record.modelName = QStringLiteral("whisper-large-v3-turbo");
        // A text without an entry leaves `ai` null, and the record keeps its default enhancement
        // fields.
        const auto found = sampleAI().find(i % 14);
        const SampleAI *ai = found == sampleAI().end() ? nullptr : &found->second;
        if (ai) {
            // May be empty: a failed or skipped step still records its mode and its note, while
            // the original text stands alone.
            record.enhancedText = ai->text;
            record.enhancementMode = ai->mode.name;
            record.enhancementNote = ai->note;
        }
        // Counts the enhanced text when there is one, otherwise the dictated text. The duration
        // below is built on this count, so it must be set first.
        record.wordCount = WordCounter::count(record.enhancedText.value_or(record.text));
        const double jitter = double(random.next() % 30);
        // Assumes 2.4 words a second plus 0 to 2.9 seconds of jitter, rounded to a tenth. With 12
        // words and a jitter draw of 15 this gives 1.5 + 5.0 = 6.5 seconds.
        record.audioDuration = std::round((jitter / 10 + record.wordCount / 2.4) * 10) / 10;
        // From 180 to 399 milliseconds.
        record.transcriptionMs = 180 + qint64(random.next() % 220);
        // Model and time are filled in just for a step that produced text, so records that carry a
        // note have neither. The time runs from 620 to 1119 milliseconds.
        if (record.enhancedText) {
            record.enhancementModel = QStringLiteral("openai/gpt-4.1-mini");
            record.enhancementMs = 620 + qint64(random.next() % 500);
        }
        records.append(record);
    }
    return records;
}

// Start times come back in UTC, though the last two are picked as clock times in `zone`.
// sampleLibraryAnswers finds two of these meetings by title, so the titles must stay the same in
// both places.
QList<SampleMeeting> sampleMeetings(const QDateTime &now, const QTimeZone &zone)
{
    // Two hours before `now`, in seconds since the epoch.
    const qint64 budget = (now.toSecsSinceEpoch() - 7200);
    // Rounds down to a multiple of five minutes. Integer division cuts toward zero, so negative
    // values need their own branch: 1000 becomes 900, and -100 becomes -((100 + 299) / 300) * 300
    // = -300.
    const qint64 floored = budget >= 0 ? budget / 300 * 300 : -((-budget + 299) / 300) * 300;
    const QDateTime local = now.toTimeZone(zone);
    const QDate today = local.date();
    // Steps back by calendar days and then sets the clock time, so 9:30 stays 9:30 across a change
    // of daylight saving time. If that time is not valid on the day, the current local time is
    // used instead.
    const auto onDay = [&](int daysBack, int hour, int minute) {
        const QDate day = today.addDays(-daysBack);
        const QDateTime time(day, QTime(hour, minute), zone);
        return (time.isValid() ? time : QDateTime(day, local.time(), zone)).toUTC();
    };
    return {
        sampleBudgetMeeting(QDateTime::fromSecsSinceEpoch(floored, QTimeZone::utc())),
        sampleStandup(onDay(1, 9, 30)),
        sampleClientCall(onDay(2, 11, 0)),
    };
}

// Four notes in different states: voice with text, text reworked by AI, plain text without a
// title, and a recording whose transcription failed.
QList<NoteRecord> sampleNotes(const QDateTime &now)
{
    // Taken from the real clock, not from `now`, and shared by all four notes. When the caller
    // passes a fixed `now`, the creation times follow it and the update time does not.
    const QDateTime updated = QDateTime::currentDateTimeUtc();
    // `ago` is in seconds: the calls below use 25 minutes, 3 hours, 26 hours and 3 days.
    const auto note = [&](qint64 ago) {
        NoteRecord record;
        record.createdAt = now.addSecs(-ago).toUTC();
        record.updatedAt = updated;
        return record;
    };
    NoteRecord campaign = note(1500);
    campaign.title = QStringLiteral("Kampania jesienna z klientami");
    campaign.body = QStringLiteral(
        "Pomysł na jesienną kampanię: krótkie filmy, w których klienci dyktują maile w drodze "
        "do pracy. Do piątku sprawdzić z Karolem budżet.");
    // The name and duration are set whether or not populate is asked to write audio.
    campaign.audioFileName = QStringLiteral("design-preview-voice.wav");
    campaign.audioDuration = 48;
    campaign.language = QStringLiteral("pl");

    NoteRecord thursday = note(10800);
    thursday.title = QStringLiteral("Plan na czwartek");
    thursday.body = QStringLiteral("- Oddzwonić do Leny w sprawie oferty\n"
                                   "- Wysłać umowę do podpisu\n"
                                   "- Zarezerwować salę na warsztaty");
    // The dictated wording before the AI step, kept beside the list in `body` that was made from
    // it; aiMode names the step.
    thursday.originalBody = QStringLiteral(
        "w czwartek oddzwonić do leny w sprawie oferty wysłać umowę do podpisu i zarezerwować "
        "salę na warsztaty");
    thursday.aiMode = BuiltInAIModes::tasks().name;

    NoteRecord books = note(93600);
    books.body = QStringLiteral("„Projektowanie rzeczy codziennych” i „Sztuka prostoty” od "
                                "Ireny.\nSprawdzić, czy są w bibliotece.");

    NoteRecord failed = note(259200);
    // Has audio and an error but no body, the state of a recording that never became text.
    failed.audioFileName = QStringLiteral("design-preview-failed.wav");
    failed.audioDuration = 12;
    failed.language = QStringLiteral("pl");
    // Stored as the failure said it, in the language of the moment.
    failed.transcriptError =
        QCoreApplication::translate("AccountError", "Brak połączenia z internetem.");
    return {campaign, thursday, books, failed};
}

// Takes the meetings as an argument because the answer must carry their ids; a fresh call to
// sampleMeetings would create meetings with other ids. Returns an empty list when either of the
// two cited meetings is absent.
QList<LibraryAnswer> sampleLibraryAnswers(const QList<MeetingRecord> &meetings)
{
    // Returns the first meeting with the title, or null. The pointer leads into `meetings`, so it
    // is good only while that list is unchanged.
    const auto find = [&](const QString &title) -> const MeetingRecord * {
        for (const MeetingRecord &meeting : meetings)
            if (meeting.title == title)
                return &meeting;
        return nullptr;
    };
    const MeetingRecord *budget = find(QStringLiteral("Budżet marketingu Q4"));
    if (!budget)
        return {};
    const MeetingRecord *client = find(QStringLiteral("Rozmowa z klientem: wdrożenie"));
    if (!client)
        return {};
    LibraryAnswer answer;
    answer.question = QStringLiteral("Jakie oferty mamy wysłać?");
    // S1 and S2 number the entries of `sources` below, from one, and the time after them is a
    // row's start in that meeting: [S2 10:11] is 611 seconds, [S2 30:51] is 1851.
    answer.answer = QStringLiteral(
        "W toku są dwie oferty:\n"
        "- Oferta agencji na wideo przed Black Friday: zapytasz o nią jutro [S1 22:13] "
        "[S1 22:00]\n"
        "- Oferta dla klienta na szkolenia i dostęp testowy dla pięciu osób; listę osób klient "
        "wyśle do piątku [S2 10:11] [S2 30:51]");
    answer.model = QStringLiteral("openai/gpt-4.1-mini");
    // The order matters: the budget meeting has to come first to be S1, and the client call second
    // to be S2.
    answer.sources = {{budget->id, budget->title, budget->createdAt},
                      {client->id, client->title, client->createdAt}};
    answer.askedAt = QDateTime::currentDateTimeUtc();
    return {answer};
}

namespace {

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

// `database` is held by reference across the awaits, so it must live until the task has finished;
// the other arguments are copies owned by the coroutine. A standard exception from a save is
// logged and not passed on, so a caller can't tell from the task whether everything was stored.
QCoro::Task<void> populate(Database &database, QDateTime now, QProcessEnvironment environment,
                           bool withAudio)
{
    const QTimeZone zone = localTimeZone();
    // An empty history drops the dictations alone; meetings and notes are still stored.
    QList<DictationRecord> records =
        emptyHistoryRequested(environment) ? QList<DictationRecord>{} : sampleRecords(now, zone);
    QList<SampleMeeting> meetings = sampleMeetings(now, zone);
    // Notes are left out for the exact value "empty". An unset variable or another value keeps
    // them.
    const bool notesWanted =
        environment.value(QStringLiteral("VELMORA_PREVIEW_NOTES")) != QLatin1String("empty");
    QList<NoteRecord> notes = notesWanted ? sampleNotes(now) : QList<NoteRecord>{};
    if (withAudio)
        writeSampleAudio(records, meetings, notes,
                         environment.value(QStringLiteral("VELMORA_PREVIEW_AUDIO_CACHE")));
    for (const DictationRecord &record : std::as_const(records)) {
        // The try block sits inside the loop, so one failed record costs that record and the rest
        // are still saved.
        try {
            // Saves run one after another: the next starts when this one has been awaited.
            auto saving = database.save(record);
            co_await saving;
        } catch (const std::exception &error) {
            qCCritical(Log::data(), "Design preview: sample save failed: %s",
                       qUtf8Printable(describe(error)));
        }
    }
    for (const SampleMeeting &sample : std::as_const(meetings)) {
        try {
            auto creating = database.createMeeting(sample.meeting);
            co_await creating;
            // Segments follow once their meeting exists. If creating the meeting throws, its rows
            // are skipped; if a row throws, the remaining rows of that meeting are skipped while
            // the meeting and the earlier rows stay. Either way the loop goes on to the next
            // meeting.
            for (const MeetingSegmentRecord &segment : sample.segments) {
                auto appending = database.appendSegment(segment);
                co_await appending;
            }
        } catch (const std::exception &error) {
            qCCritical(Log::data(), "Design preview: sample meeting save failed: %s",
                       qUtf8Printable(describe(error)));
        }
    }
    for (const NoteRecord &note : std::as_const(notes)) {
        try {
            auto creating = database.createNote(note);
            co_await creating;
        } catch (const std::exception &error) {
            qCCritical(Log::data(), "Design preview: sample note save failed: %s",
                       qUtf8Printable(describe(error)));
        }
    }
}

} // namespace DesignPreviewData
