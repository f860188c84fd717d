/*
 * Runs the design preview's parts in the test process: names of targets, choices read from
 * environment variables, sample records and meetings, the files and audio written for them, and
 * the app state built on top. Most tests walk a table of inputs and hand the code a
 * QProcessEnvironment of their own, so the variables of the machine running them play no part in
 * those choices. Sample builders take the current time as an argument, which lets a test pin exact
 * hours. State tests go through openSuite, makeAppState and, for the database, populate, in that
 * order. The audio tests write into the folders AppPaths names and clear up after themselves.
 */
#include "App/AppMenuBar.h"
#include "App/AppState.h"
#include "App/AppUpdater.h"
#include "App/Base/AppPaths.h"
#include "App/DesignPreview/DesignPreviewData.h"
#include "App/DesignPreview/DesignPreviewRunner.h"
#include "App/DesignPreview/DesignPreviewStates.h"
#include "App/DesignPreview/DesignPreviewTarget.h"
#include "App/LaunchAtLogin.h"
#include "App/Settings/AppSettings.h"
#include "Audio/AudioDecoder.h"
#include "Data/Database.h"
#include "Enhancement/BuiltInAIModes.h"
#include "Meetings/MeetingAudioSource.h"
#include "Networking/KeyStore.h"
#include "Support/Settings/UserDefaults.h"

#include "support/Await.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <sys/stat.h>

namespace {

// Builds an environment that holds nothing but the given pairs, so a variable left out really is
// unset. Names are read as Latin-1 and values as UTF-8, which the Polish query text below depends
// on. A name given twice keeps its last value, since insert replaces.
QProcessEnvironment
environmentWith(std::initializer_list<std::pair<const char *, const char *>> vars)
{
    QProcessEnvironment environment;
    for (const auto &[name, value] : vars)
        environment.insert(QString::fromLatin1(name), QString::fromUtf8(value));
    return environment;
}

// A fixed instant in UTC, so that expected hours hold whatever the clock and time zone of the
// machine.
QDateTime utcAt(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

// Text that does not parse, or whose top level is not an object, comes back as an empty object.
// Lookups on it then give empty arrays and strings, so a bad file shows up as a failed comparison
// and not as a crash.
QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(TestSupport::readFile(path)).object();
}

} // namespace

TEST(DesignPreviewTargetTest, EveryNameRoundTripsAndTheListingIsExact)
{
    const auto targets = allCases<DesignPreviewTarget>();
    // Pins the number of targets: adding one means changing this count and the count of spaces
    // below.
    ASSERT_EQ(targets.size(), 20u);
    for (const DesignPreviewTarget target : targets) {
        SCOPED_TRACE(rawValue(target).toStdString());
        EXPECT_EQ(fromRawValue<DesignPreviewTarget>(rawValue(target)), target);
    }
    const QString listing = DesignPreviewTargets::listing();
    // Names are parted by single spaces, so 20 names make 19 of them. A name with a space inside,
    // or a trailing separator, would break the count.
    EXPECT_EQ(listing.count(QLatin1Char(' ')), 19);
    EXPECT_TRUE(listing.startsWith(QStringLiteral("widget-compact ")));
    EXPECT_TRUE(listing.endsWith(QStringLiteral(" popraw")));
    // Lookup is exact: another case, a space on either side, an empty word and an unlisted word
    // are all refused.
    for (const char *word : {"", "Main-pulpit", " main-pulpit", "main-pulpit ", "correction"}) {
        SCOPED_TRACE(word);
        EXPECT_FALSE(fromRawValue<DesignPreviewTarget>(QString::fromLatin1(word)));
    }
    // Two targets with different names may share one kind, so a kind cannot be turned back into
    // the target that was asked for.
    EXPECT_EQ(DesignPreviewTargets::kind(DesignPreviewTarget::widgetCompact),
              DesignPreviewTargets::kind(DesignPreviewTarget::widgetCompactMode));
    EXPECT_EQ(DesignPreviewTargets::kind(DesignPreviewTarget::mainPlik),
              DesignPreviewTargets::Kind(DesignPreviewTargets::Main{MainSection::plik}));
}

// Compares whole lines byte for byte, because the rejection is output that another program can
// parse as JSON. A changed word or space in it counts as a break.
TEST(DesignPreviewTargetTest, RejectionsAreTheExactErrorLines)
{
    struct Case
    {
        const char *word;
        QByteArray line;
        int code;
    };
    // The tail comes from the listing itself, so a new target needs no edit here. Each raw string
    // below leaves the JSON text open, this tail goes on inside it, and the last piece closes the
    // quote and the brace: {"error":"unknown target nope; expected one of: widget-compact ...
    // popraw"}.
    const QByteArray expected = "; expected one of: " + DesignPreviewTargets::listing().toUtf8();
    const Case cases[] = {
        {"", R"({"error":"missing target)" + expected + R"("})", 64},
        {"nope", R"({"error":"unknown target nope)" + expected + R"("})", 64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        const auto parsed = DesignPreviewRunner::parse(QString::fromLatin1(c.word));
        // parse answers with either a target or a rejection. get_if gives null for the former, and
        // the ASSERT ends the test before the pointer is read.
        const auto *rejection = std::get_if<DesignPreviewRunner::Rejection>(&parsed);
        ASSERT_TRUE(rejection);
        EXPECT_EQ(rejection->line, c.line);
        EXPECT_EQ(rejection->code, c.code);
    }
    // The other side of the same variant: words from different groups of targets must come back as
    // a target, with no rejection.
    for (const char *word :
         {"main-pulpit", "main-ustawienia", "glass-gallery", "widget-expanded", "widget-enhancing",
          "popraw", "onboarding-welcome", "onboarding-tryit"}) {
        SCOPED_TRACE(word);
        EXPECT_TRUE(std::holds_alternative<DesignPreviewTarget>(
            DesignPreviewRunner::parse(QString::fromLatin1(word))));
    }
}

TEST(DesignPreviewRunnerTest, MainWindowSizeParsing)
{
    struct Case
    {
        const char *value;
        QSize size;
    };
    // What any refused value falls back to. A bad width throws away a good height too, as 399x900
    // shows: the whole value is dropped, not just one side.
    const QSize fallback(1120, 720);
    // The limits belong to the range: 400x300 and 8192x8192 pass as they are, while 399 and 9000
    // are refused and not pulled to the nearest limit. The separator may be a small or a capital
    // x, exactly one is allowed, and fractions are cut off, so 1440.7x900.2 gives 1440x900.
    const Case cases[] = {
        {nullptr, fallback},           {"1440x900", {1440, 900}},
        {"1440X900", {1440, 900}},     {"400x300", {400, 300}},
        {"399x900", fallback},         {"1440", fallback},
        {"1x2x3", fallback},           {"wide x tall", fallback},
        {"1440x", fallback},           {"infx900", fallback},
        {"1440xinf", fallback},        {"9000x900", fallback},
        {"8192x8192", {8192, 8192}},   {"", fallback},
        {"1440.7x900.2", {1440, 900}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        QProcessEnvironment environment;
        // A null value leaves the variable out altogether, which is a different input from the row
        // that sets it to an empty text. Both must end in the fallback.
        if (c.value)
            environment.insert(QStringLiteral("VELMORA_PREVIEW_SIZE"),
                               QString::fromLatin1(c.value));
        EXPECT_EQ(DesignPreviewRunner::requestedMainWindowSize(environment), c.size);
    }
}

TEST(DesignPreviewChoicesTest, ScrollFraction)
{
    struct Case
    {
        const char *value;
        std::optional<double> fraction;
    };
    // Numbers out of range are clamped, so 2 becomes 1.0 and -3 becomes 0.0, unlike the window
    // size, which is refused. Text that is not a finite number in the C notation gives no fraction
    // at all: infinity, a decimal comma and a space on either side all count as such.
    const Case cases[] = {
        {"0.5", 0.5},
        {"2", 1.0},
        {"-3", 0.0},
        {"1e-1", 0.1},
        {" 0.5", std::nullopt},
        {"abc", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"", std::nullopt},
        {"0.5 ", std::nullopt},
        {"0,5", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DesignPreviewData::scrollFraction(
                      environmentWith({{"VELMORA_PREVIEW_SCROLL", c.value}})),
                  c.fraction);
    }
    // An unset variable gives no fraction, which a caller can tell apart from a fraction of 0.
    EXPECT_EQ(DesignPreviewData::scrollFraction({}), std::nullopt);
}

TEST(DesignPreviewChoicesTest, MeetingSwitchesTakeExactlyOne)
{
    // Pairs each variable with the function that reads it, so that one set of values runs against
    // all three and a switch cannot drift from the shared rule.
    const std::pair<const char *, bool (*)(const QProcessEnvironment &)> switches[] = {
        {"VELMORA_PREVIEW_HIT", &DesignPreviewData::hitRequested},
        {"VELMORA_PREVIEW_ASK_ALL", &DesignPreviewData::libraryAskRequested},
        {"VELMORA_PREVIEW_TITLE_EDIT", &DesignPreviewData::titleEditRequested},
    };
    // Only the exact text 1 turns a switch on. It is compared as text and not as a number, which
    // is why 01 and a 1 after a space stay off.
    const std::pair<const char *, bool> values[] = {
        {"1", true}, {"true", false}, {" 1", false}, {"01", false}, {"", false}};
    for (const auto &[name, requested] : switches) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(requested({}));
        for (const auto &[value, on] : values) {
            SCOPED_TRACE(value);
            EXPECT_EQ(requested(environmentWith({{name, value}})), on);
        }
        // Each reads its own variable only.
        for (const auto &[other, unused] : switches) {
            // string_view makes this a comparison of characters. Comparing the two char pointers
            // would ask whether they are the same address, not the same name.
            if (std::string_view(other) != name) {
                EXPECT_FALSE(requested(environmentWith({{other, "1"}})));
            }
        }
    }
}

TEST(DesignPreviewChoicesTest, TabQueryAudioCheckAndAccount)
{
    using DesignPreviewData::MeetingTab;
    // The tab's name is matched without regard to case, but only the short word counts: ai-notes
    // is refused although the tab it would mean exists.
    EXPECT_EQ(DesignPreviewData::meetingTab(environmentWith({{"VELMORA_PREVIEW_TAB", "AI"}})),
              MeetingTab::aiNotes);
    EXPECT_EQ(
        DesignPreviewData::meetingTab(environmentWith({{"VELMORA_PREVIEW_TAB", "TRANSCRIPT"}})),
        MeetingTab::transcript);
    EXPECT_EQ(DesignPreviewData::meetingTab(environmentWith({{"VELMORA_PREVIEW_TAB", "ai-notes"}})),
              std::nullopt);
    // A query of spaces alone counts as no query.
    EXPECT_EQ(DesignPreviewData::meetingQuery(environmentWith({{"VELMORA_PREVIEW_QUERY", "   "}})),
              std::nullopt);
    // A query with something in it is kept as typed, leading space included, so the blank check
    // must not trim the value it lets through.
    EXPECT_EQ(
        DesignPreviewData::meetingQuery(environmentWith({{"VELMORA_PREVIEW_QUERY", " budżet"}})),
        QStringLiteral(" budżet"));

    using Kind = DesignPreviewData::AudioCheckOutcome::Kind;
    EXPECT_EQ(DesignPreviewData::audioCheckOutcome(
                  environmentWith({{"VELMORA_PREVIEW_AUDIO_CHECK", "NoAccess"}}))
                  ->kind,
              Kind::noAccess);
    EXPECT_EQ(DesignPreviewData::audioCheckOutcome(
                  environmentWith({{"VELMORA_PREVIEW_AUDIO_CHECK", "no-access"}})),
              std::nullopt);
    // The expected message is taken from the error's own description, so this holds when the
    // wording changes, as long as the preview keeps using that same error.
    EXPECT_EQ(DesignPreviewData::audioCheckOutcome(
                  environmentWith({{"VELMORA_PREVIEW_AUDIO_CHECK", "failed"}}))
                  ->message,
              MeetingAudioError::tap(-1).description());

    using State = AccountStore::State;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Case
    {
        const char *value;
        State::Kind kind;
    };
    // Case is ignored but spaces are not trimmed, so SignedOut signs out while the same word after
    // a space does not. A value that is not recognised, the empty one included, falls back to the
    // signed-in account.
    const Case accounts[] = {{"SignedOut", State::Kind::signedOut},
                             {" signedout", State::Kind::signedIn},
                             {"CODE", State::Kind::codeSent},
                             {"", State::Kind::signedIn}};
    for (const Case &c : accounts) {
        SCOPED_TRACE(c.value);
        const State state = DesignPreviewData::previewAccount(
            environmentWith({{"VELMORA_PREVIEW_ACCOUNT", c.value}}), now);
        EXPECT_EQ(state.kind, c.kind);
        // While a code is awaited the state carries the address it was sent to, and that must be
        // the sample account's own.
        if (state.kind == State::Kind::codeSent) {
            EXPECT_EQ(state.email, DesignPreviewData::sampleAccount().email);
        }
    }
    // With nothing set the account is present, so it can be read straight away. Its usage month is
    // expected to be the same whatever `now` holds: it belongs to the sample and is not worked out
    // from the clock.
    const AccountInfo account = *DesignPreviewData::previewAccount({}, now).account;
    EXPECT_TRUE(account.email.endsWith(QStringLiteral("@example.com")));
    EXPECT_EQ(account.usage.month, QStringLiteral("2026-10"));
    EXPECT_EQ(account.usage.audioSecondsLimit, 72'000);
}

TEST(DesignPreviewChoicesTest, CalendarEventsRoundUpToFiveMinutes)
{
    struct Case
    {
        QDateTime now;
        QList<QTime> starts;
    };
    // The time is first rounded up to a full five minutes, then 25 minutes, 2 hours and 4 hours
    // are added. 10:00:00 is already round and gives 10:25, 12:00 and 14:00; one second more
    // rounds to 10:05 and moves all three by five minutes.
    const Case cases[] = {
        {utcAt(2026, 12, 17, 10, 0, 0), {QTime(10, 25), QTime(12, 0), QTime(14, 0)}},
        {utcAt(2026, 12, 17, 10, 0, 1), {QTime(10, 30), QTime(12, 5), QTime(14, 5)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        const QList<CalendarEvent> events = DesignPreviewData::sampleCalendarEvents(c.now);
        ASSERT_EQ(events.size(), 3);
        // Compared in UTC, since the events may carry their start in another zone.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(events[i].start.toUTC().time(), c.starts[i]);
        // 2700 seconds are 45 minutes.
        EXPECT_EQ(events[0].start.secsTo(events[0].end), 2700);
        EXPECT_EQ(events[2].participants.size(), 6);
        // One event has no call app, so the screens get to show that case too.
        EXPECT_FALSE(events[2].callApp);
    }
    for (const char *value : {"true", "1 ", "01"}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(DesignPreviewData::calendarRequested(
            environmentWith({{"VELMORA_PREVIEW_CALENDAR", value}})));
    }
    EXPECT_TRUE(
        DesignPreviewData::calendarRequested(environmentWith({{"VELMORA_PREVIEW_CALENDAR", "1"}})));
}

// Screenshots can be compared between runs only when the same moment and zone give the same
// records, so this builds the list twice and compares it row by row.
TEST(DesignPreviewSamplesTest, RecordsAreTheSameForTheSameNowAndZone)
{
    const QDateTime now = utcAt(2026, 12, 17, 19, 45);
    // A zone away from UTC, because the days of the records are counted by the calendar of the
    // zone passed in: 19:45 UTC is already 20:45 there in winter.
    const QTimeZone zone("Europe/Warsaw");
    const auto first = DesignPreviewData::sampleRecords(now, zone);
    const auto second = DesignPreviewData::sampleRecords(now, zone);
    ASSERT_EQ(first.size(), 42);
    ASSERT_EQ(second.size(), 42);
    int withOutcome = 0;
    int withText = 0;
    std::map<QString, int> texts;
    for (int i = 0; i < 42; ++i) {
        SCOPED_TRACE(i);
        // Copies, because the id of one is overwritten before the comparison.
        DictationRecord a = first[i];
        DictationRecord b = second[i];
        EXPECT_NE(a.id, b.id);
        // Ids are made anew on each call and are the one field allowed to differ. With them
        // levelled, the comparison covers everything else the record holds.
        b.id = a.id;
        EXPECT_EQ(a, b);
        EXPECT_LE(a.createdAt, now);
        // Every thirteenth record from index 5 on comes from a file; the next would be 44, past
        // the end.
        EXPECT_EQ(a.source, (i == 5 || i == 18 || i == 31) ? DictationSource::file
                                                           : DictationSource::dictation);
        EXPECT_GE(*a.transcriptionMs, 180);
        EXPECT_LE(*a.transcriptionMs, 399);
        // Three records to a day, newest day first: indices 0 to 2 are today, 3 to 5 yesterday,
        // and 41 falls 13 days back, so the 42 records cover 14 days.
        EXPECT_EQ(a.createdAt.toTimeZone(zone).date(),
                  now.toTimeZone(zone).date().addDays(-(i / 3)));
        // has_value adds as 0 or 1, so both sums are plain counts.
        withOutcome += a.enhancementMode.has_value();
        withText += a.enhancedText.has_value();
        ++texts[a.text];
        if (a.enhancedText) {
            EXPECT_EQ(a.enhancementModel, QStringLiteral("openai/gpt-4.1-mini"));
            EXPECT_GE(*a.enhancementMs, 620);
            EXPECT_LE(*a.enhancementMs, 1119);
        }
    }
    // 30 records name a mode and 18 hold a resulting text, so at least 12 show a mode that left no
    // text. The notes checked below give reasons for such outcomes.
    EXPECT_EQ(withOutcome, 30);
    EXPECT_EQ(withText, 18);
    // 42 records draw on 14 texts, so the texts repeat in the list.
    EXPECT_EQ(texts.size(), 14u);
    EXPECT_EQ(first[0].enhancementNote, QStringLiteral("Przekroczono limit 3 s"));
    EXPECT_EQ(first[4].enhancementNote, QStringLiteral("Brak klucza AI"));
    EXPECT_EQ(first[9].enhancementNote,
              QStringLiteral("Klucz AI odrzucony, sprawdź go w Modele > Zaawansowane"));
    EXPECT_EQ(first[10].enhancementNote, QStringLiteral("Odrzucono: wynik podejrzanie krótki"));
    // Another day gives other times; the generator is not reseeded by the date.
    EXPECT_EQ(DesignPreviewData::sampleRecords(now.addDays(1), zone)[20].createdAt,
              first[20].createdAt.addDays(1));
}

TEST(DesignPreviewSamplesTest, EarlyMorningRecordsOfTodayMoveBeforeNow)
{
    const QTimeZone zone = QTimeZone::utc();
    const QDateTime now = utcAt(2026, 12, 17, 7, 30);
    const auto records = DesignPreviewData::sampleRecords(now, zone);
    // At 7:30 the usual hours of today's records would still lie ahead. The three are placed 10,
    // 20 and 30 minutes before now instead, which keeps them in the past and newest first.
    EXPECT_EQ(records[0].createdAt, now.addSecs(-600));
    EXPECT_EQ(records[1].createdAt, now.addSecs(-1200));
    EXPECT_EQ(records[2].createdAt, now.addSecs(-1800));
    // Only today's records are moved; the fourth stays on the day before.
    EXPECT_EQ(records[3].createdAt.date(), QDate(2026, 12, 16));
}

TEST(DesignPreviewSamplesTest, ExpandedRowAndLibraryAnswer)
{
    const auto records =
        DesignPreviewData::sampleRecords(utcAt(2026, 12, 17, 19, 0), QTimeZone::utc());
    EXPECT_EQ(DesignPreviewData::historyRowToExpand(records), records[2].id) << "the task list";
    // Without the task list in the rows, the choice falls to record 1. Record 0 comes earlier but
    // carries the note about the exceeded limit, and record 12 comes later.
    QList<DictationRecord> cleanupsOnly{records[0], records[1], records[12]};
    EXPECT_EQ(DesignPreviewData::historyRowToExpand(cleanupsOnly), records[1].id);
    // With no suitable row the answer is empty, and the function does not settle for the first
    // row.
    EXPECT_EQ(DesignPreviewData::historyRowToExpand({records[0], records[5]}), std::nullopt);

    const auto meetings =
        DesignPreviewData::sampleMeetings(utcAt(2026, 12, 17, 19, 2), QTimeZone::utc());
    ASSERT_EQ(meetings.size(), 3);
    EXPECT_EQ(meetings[0].meeting.createdAt, utcAt(2026, 12, 17, 17, 0));
    EXPECT_EQ(meetings[1].meeting.createdAt, utcAt(2026, 12, 16, 9, 30));
    EXPECT_EQ(meetings[2].meeting.createdAt, utcAt(2026, 12, 15, 11, 0));
    EXPECT_EQ(meetings[0].segments.size(), 12);
    EXPECT_EQ(meetings[1].segments.size(), 6);
    EXPECT_EQ(meetings[2].segments.size(), 6);
    // Each segment must point at its own meeting, or it would be stored under the wrong one.
    for (const auto &sample : meetings)
        for (const auto &segment : sample.segments)
            EXPECT_EQ(segment.meetingID, sample.meeting.id);
    // 30 minutes and 51 seconds are 30 * 60 + 51 = 1851 seconds. The sample answer cites this
    // moment as text, so moving the segment would leave the citation pointing at nothing.
    EXPECT_EQ(meetings[2].segments[5].start, 1851.0) << "cited as [S2 30:51]";

    // The second meeting is left out on purpose: sources are numbered from 1 in the answer, so S2
    // is `sources[1]`, which is the third sample meeting and not the second.
    QList<MeetingRecord> loaded{meetings[0].meeting, meetings[2].meeting};
    const auto answers = DesignPreviewData::sampleLibraryAnswers(loaded);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].sources[0].meetingID, meetings[0].meeting.id);
    EXPECT_EQ(answers[0].sources[1].meetingID, meetings[2].meeting.id);
    EXPECT_TRUE(answers[0].answer->contains(QStringLiteral("[S2 30:51]")));
    // The answer cites two meetings, so with only one of them loaded there is no answer at all.
    EXPECT_TRUE(DesignPreviewData::sampleLibraryAnswers({meetings[0].meeting}).isEmpty());
}

TEST(DesignPreviewSamplesTest, LearningFileTiesTheTermToItsRule)
{
    // One `now` serves both the data and the expected day key. Reading the clock twice could give
    // two different days around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const DictionaryData dictionary = DesignPreviewData::sampleDictionary();
    ASSERT_EQ(dictionary.replacements.size(), 4);
    EXPECT_EQ(dictionary.replacements[3].triggers, QStringList{QStringLiteral("supa bejs")});
    // The rule's id is handed over by the caller, so the learned term refers to the very
    // dictionary built above. Another call of sampleDictionary is no substitute unless its ids are
    // known to match.
    const LearningData learning =
        DesignPreviewData::sampleLearning(now, dictionary.replacements[3].id);
    ASSERT_EQ(learning.learned.size(), 2);
    EXPECT_EQ(learning.learned[0].ruleID, dictionary.replacements[3].id);
    ASSERT_EQ(learning.editStats.size(), 5);
    EXPECT_EQ(learning.editStats.first().changed, 16);
    EXPECT_EQ(learning.editStats.last().changed, 8);
    // The last entry is today's, so the drop from 16 to 8 changed reads as progress over time.
    EXPECT_EQ(learning.editStats.last().day, LearningData::dayKey(now));
    EXPECT_EQ(learning.observations.size(), 5);
}

// googletest makes a new fixture for each test, so each starts with an empty folder and one fixed
// time.
class SampleFolderTest : public ::testing::Test
{
protected:
    TestSupport::ScratchDir scratch;
    QDateTime now = QDateTime::currentDateTimeUtc();
};

TEST_F(SampleFolderTest, FilesGoIntoAFreshPrivateFolder)
{
    const auto first = DesignPreviewData::writeSampleFiles(scratch.path(), now);
    const auto second = DesignPreviewData::writeSampleFiles(scratch.path(), now);
    // Both must have a value before they are read through the pointer operators below.
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second) << "two runs never share a folder";
    struct stat info
    {};
    // lstat does not follow links, so a link to a folder would fail the next check where stat
    // would let it pass.
    ASSERT_EQ(::lstat(QFile::encodeName(*first).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask keeps the permission bits alone: the owner may do everything, group and others
    // nothing.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const QJsonObject dictionary = readJson(*first + QStringLiteral("/dictionary.json"));
    EXPECT_EQ(dictionary.value(QStringLiteral("vocabulary")).toArray().size(), 9);
    const QJsonObject learning = readJson(*first + QStringLiteral("/learning.json"));
    // The two files are written apart but must agree: the id of the fourth replacement in one is
    // the rule the first learned term names in the other.
    const QString ruleID = dictionary.value(QStringLiteral("replacements"))
                               .toArray()
                               .at(3)
                               .toObject()
                               .value(QStringLiteral("id"))
                               .toString();
    EXPECT_EQ(learning.value(QStringLiteral("learned"))
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(QStringLiteral("ruleID"))
                  .toString(),
              ruleID);
}

TEST_F(SampleFolderTest, PlantedFolderOrLinkOfTheOldNameIsNotWrittenThrough)
{
    // A name that can be worked out beforehand from the process id, and so may already be taken by
    // something else when the preview starts.
    const QString oldName = scratch.file(
        QStringLiteral("velmora-design-preview-%1").arg(QCoreApplication::applicationPid()));
    const QString victim = scratch.file(QStringLiteral("victim"));
    ASSERT_TRUE(QDir().mkpath(victim));
    TestSupport::writeFile(victim + QStringLiteral("/dictionary.json"), "mine");
    // Each pass puts something else under that name: first a link to a folder with content, then a
    // plain empty folder.
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "symlink" : "folder");
        // The link must go first. QFile::remove takes away the link itself and fails on a folder,
        // while removeRecursively on a link to a folder would go through it and empty `victim`.
        QFile::remove(oldName);
        QDir(oldName).removeRecursively();
        if (link) {
            ASSERT_TRUE(QFile::link(victim, oldName));
        } else {
            ASSERT_TRUE(QDir().mkpath(oldName));
        }
        const auto folder = DesignPreviewData::writeSampleFiles(scratch.path(), now);
        ASSERT_TRUE(folder);
        // Canonical paths resolve links, so in the link pass this compares against `victim` itself
        // and not just against another spelling.
        EXPECT_NE(QFileInfo(*folder).canonicalFilePath(), QFileInfo(oldName).canonicalFilePath());
        EXPECT_EQ(TestSupport::readFile(victim + QStringLiteral("/dictionary.json")), "mine");
        // The content check alone would miss a second file, such as learning.json, written beside
        // the first.
        EXPECT_EQ(QDir(victim).entryList(QDir::Files),
                  QStringList{QStringLiteral("dictionary.json")});
        if (!link) {
            // The existing folder must not be reused either, even though it was empty and
            // writable.
            EXPECT_TRUE(QDir(oldName).isEmpty());
        }
    }
}

TEST_F(SampleFolderTest, AFolderThatCannotBeMadeIsLoggedAndLeavesNothing)
{
    const QString missing = scratch.file(QStringLiteral("no/such/base"));
    EXPECT_EQ(DesignPreviewData::writeSampleFiles(missing, now), std::nullopt);
    // Looks for the topmost missing part: the call must not create parent folders on its way to
    // failing.
    EXPECT_FALSE(QFileInfo::exists(scratch.file(QStringLiteral("no"))));
    // The runtime folder is used when it exists. When the variable names a folder that is not
    // there, the base is the system's temporary folder, so writing has somewhere to go.
    EXPECT_EQ(DesignPreviewData::sampleFolderBase(
                  environmentWith({{"XDG_RUNTIME_DIR", qPrintable(scratch.path())}})),
              scratch.path());
    EXPECT_EQ(DesignPreviewData::sampleFolderBase(
                  environmentWith({{"XDG_RUNTIME_DIR", qPrintable(missing)}})),
              QDir::tempPath());
}

TEST(DesignPreviewKeyStoreTest, PlaceholderInMemoryAndWritesStayThere)
{
    const auto keys = DesignPreviewData::makeKeyStore();
    EXPECT_EQ(keys->service(), QString::fromLatin1(DesignPreviewData::suiteName));
    EXPECT_EQ(keys->read(QStringLiteral("openrouter")).value,
              QString::fromLatin1(DesignPreviewData::placeholderKey));
    EXPECT_EQ(QString::fromLatin1(DesignPreviewData::placeholderKey).size(), 34);
    // Only one service is seeded. The others must read as absent, so that the screens show them as
    // not set up.
    EXPECT_FALSE(keys->read(QStringLiteral("elevenlabs")).value);
    EXPECT_FALSE(keys->read(QStringLiteral("velmora-account")).value);
    // The value comes first and the name second, the other way round from what read might suggest.
    keys->set(QStringLiteral("sekret"), QStringLiteral("elevenlabs"));
    EXPECT_EQ(keys->read(QStringLiteral("elevenlabs")).value, QStringLiteral("sekret"));
    // A second store sees nothing of it: nothing left memory.
    EXPECT_FALSE(DesignPreviewData::makeKeyStore()->read(QStringLiteral("elevenlabs")).value);
}

TEST(DesignPreviewStateTest, TwoRunsInARowStartFromTheSeed)
{
    const QProcessEnvironment environment = environmentWith({{"VELMORA_PREVIEW_CALENDAR", "1"}});
    {
        // Lives in a block of its own, so the first state is gone before the second run opens the
        // same suite.
        auto state = DesignPreviewData::makeAppState(DesignPreviewData::openSuite(), environment);
        EXPECT_TRUE(state->appState->isDesignPreview());
        EXPECT_EQ(state->settings->dashboardRange(), 14);
        EXPECT_TRUE(state->settings->meetingsCalendar());
        EXPECT_EQ(state->appState->calendarEvents()->size(), 3);
        EXPECT_EQ(state->appState->modelStore().status(), LocalModelStore::Status::ready());
        EXPECT_EQ(state->appState->account().state().kind, AccountStore::State::Kind::signedIn);
        EXPECT_EQ(state->settings->aiModes().size(), 6);
        EXPECT_EQ(state->settings->aiModes().last().name, QStringLiteral("Post na LinkedIn"));
        EXPECT_TRUE(state->settings->aiModes().last().prompt.contains(
            QStringLiteral("a short LinkedIn post in a friendly, professional tone")));
        EXPECT_EQ(state->settings->aiActiveModeID(), BuiltInAIModes::cleanupID());
        // Leaves changed settings behind on purpose. If opening the suite did not start over, the
        // second run would see 30 days and a hidden card.
        state->settings->setDashboardRange(30);
        state->settings->setSupportCardHiddenUntil(QDateTime::currentDateTimeUtc().addDays(3));
    }
    // The environment is empty this time, so the calendar switch must also be back off and not
    // carried over from the first run.
    auto again = DesignPreviewData::makeAppState(DesignPreviewData::openSuite(), {});
    EXPECT_EQ(again->settings->dashboardRange(), 14);
    EXPECT_FALSE(again->settings->supportCardHiddenUntil());
    EXPECT_FALSE(again->settings->meetingsCalendar());
    EXPECT_TRUE(again->appState->calendarEvents()->isEmpty()) << "empty, never absent";
}

TEST(DesignPreviewStateTest, PopulateFillsTheMemoryStore)
{
    struct Case
    {
        const char *name;
        const char *value;
        int dictations;
        int notes;
    };
    // Each variable empties only its own list, and only for the exact lower-case word: Empty and
    // EMPTY leave the full samples. Meetings answer to neither and stay at three.
    const Case cases[] = {
        {"VELMORA_PREVIEW_NOTES", "", 42, 4},        {"VELMORA_PREVIEW_NOTES", "empty", 42, 0},
        {"VELMORA_PREVIEW_NOTES", "Empty", 42, 4},   {"VELMORA_PREVIEW_HISTORY", "empty", 0, 4},
        {"VELMORA_PREVIEW_HISTORY", "EMPTY", 42, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        const QProcessEnvironment environment = environmentWith({{c.name, c.value}});
        auto state = DesignPreviewData::makeAppState(DesignPreviewData::openSuite(), environment);
        // Only a reference, so `state` has to outlive every call on it.
        Database &database = state->appState->database();
        TestAwait::run(
            DesignPreviewData::populate(database, QDateTime::currentDateTimeUtc(), environment));
        EXPECT_EQ(TestAwait::run(database.count()), c.dictations);
        // The limit of 10 is above the number of samples, so the sizes are full counts and not a
        // cut page.
        EXPECT_EQ(TestAwait::run(database.meetings(QString(), 10)).size(), 3);
        EXPECT_EQ(TestAwait::run(database.notes(QString(), 10)).size(), c.notes);
    }
}

TEST(DesignPreviewStateTest, FailingStoreFailsEveryCallAndThePreviewGoesOn)
{
    const QProcessEnvironment environment = environmentWith({{"VELMORA_PREVIEW_STORE", "fail"}});
    auto state = DesignPreviewData::makeAppState(DesignPreviewData::openSuite(), environment);
    Database &database = state->appState->database();
    // Set up before populate runs, so that the messages logged during it are there to be found.
    const LogCapture log;
    // Must return normally although each save fails: an exception here would end the test. The
    // three messages below show that a failed record does not stop the meetings and notes from
    // being tried.
    TestAwait::run(
        DesignPreviewData::populate(database, QDateTime::currentDateTimeUtc(), environment));
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("Design preview: sample save failed")));
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("Design preview: sample meeting save failed")));
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("Design preview: sample note save failed")));
    // The count answers 0 after logging, as over any broken store.
    EXPECT_EQ(TestAwait::run(database.count()), 0);
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("Counting history entries failed")));
    // Unlike the count, these reads pass the failure on to the caller, which is how a screen can
    // tell a broken store from an empty one.
    EXPECT_ANY_THROW(TestAwait::run(database.notes(QString(), 10)));
    EXPECT_ANY_THROW(TestAwait::run(database.meetings(QString(), 10)));
    // Only that exact word fails the store.
    auto working = DesignPreviewData::makeAppState(
        DesignPreviewData::openSuite(), environmentWith({{"VELMORA_PREVIEW_STORE", "FAIL"}}));
    EXPECT_NO_THROW(TestAwait::run(working->appState->database().notes(QString(), 10)));
}

TEST(DesignPreviewStateTest, LoginItemIsWrittenInsideTheSampleFolder)
{
    // The entry the real session would use. Turning the setting on in the preview must leave it
    // alone and write inside the sample folder.
    const QString sessionEntry = LaunchAtLogin::Location::session().entryPath;
    auto state = DesignPreviewData::makeAppState(DesignPreviewData::openSuite(), {});
    ASSERT_TRUE(state->sampleFolder);
    state->appState->launchAtLogin().setEnabled(true);
    EXPECT_TRUE(
        QFile::exists(*state->sampleFolder + QStringLiteral("/autostart/com.velmora.app.desktop")));
    EXPECT_FALSE(QFile::exists(sessionEntry));
    // Copied out first, because the reset destroys the object that holds the path.
    const QString folder = *state->sampleFolder;
    state.reset();
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the run's folder goes with its state";
}

// Where the meeting track sounds: the mean square of its samples.
double loudness(const std::vector<float> &samples, double from, double to)
{
    // Seconds turn into sample indices at the decoder's 16000 per second: the window from 4 to 11
    // s covers samples 64000 to 175999.
    const auto first = std::size_t(from * 16000);
    // A window that runs past the end is cut to the samples there are.
    const auto last = std::min(samples.size(), std::size_t(to * 16000));
    double sum = 0;
    for (std::size_t i = first; i < last; ++i)
        sum += double(samples[i]) * samples[i];
    // An empty window answers 0 and avoids dividing by zero. That also reads as silence, so track
    // lengths are checked before any loudness.
    return last > first ? sum / double(last - first) : 0;
}

TEST(DesignPreviewSamplesTest, AudioLastsAsStoredAndEachSideSpeaksInItsSegments)
{
    const QDateTime now = utcAt(2026, 10, 14, 16, 0);
    QList<DictationRecord> records =
        DesignPreviewData::sampleRecords(now, QTimeZone::utc()).mid(0, 3);
    QList<DesignPreviewData::SampleMeeting> meetings =
        DesignPreviewData::sampleMeetings(now, QTimeZone::utc());
    QList<NoteRecord> notes = DesignPreviewData::sampleNotes(now);
    // Has to come before the loops below, which take file names and durations from these lists and
    // look for the files on disk.
    DesignPreviewData::writeSampleAudio(records, meetings, notes);

    QStringList written;
    for (const DictationRecord &record : std::as_const(records)) {
        ASSERT_TRUE(record.audioFileName);
        const QString path = AppPaths::recordingURL(*record.audioFileName);
        written.append(path);
        // The length shown on screen must match the sound to within 0.01 s, which is 160 samples
        // at 16 kHz.
        EXPECT_NEAR(AudioDecoder::decode16kMonoBlocking(path).duration, record.audioDuration, 0.01);
    }
    int withAudio = 0;
    for (const NoteRecord &note : std::as_const(notes)) {
        if (!note.audioFileName) {
            // A note without a file must not claim a length.
            EXPECT_EQ(note.audioDuration, 0);
            continue;
        }
        ++withAudio;
        const QString path = AppPaths::noteAudioURL(*note.audioFileName);
        written.append(path);
        EXPECT_NEAR(AudioDecoder::decode16kMonoBlocking(path).duration, note.audioDuration, 0.01);
    }
    EXPECT_EQ(withAudio, 2) << "the voice note and the failed one";

    // The budget meeting opens with me (4-11 s), then the others (12.5-31 s).
    const QUuid meeting = meetings.first().meeting.id;
    const QString mePath = AppPaths::meetingTrackURL(meeting, MeetingTrack::me);
    const QString themPath = AppPaths::meetingTrackURL(meeting, MeetingTrack::them);
    written += {mePath, themPath};
    const auto me = AudioDecoder::decode16kMonoBlocking(mePath);
    const auto them = AudioDecoder::decode16kMonoBlocking(themPath);
    EXPECT_NEAR(me.duration, DesignPreviewData::meetingTrackSeconds, 0.01);
    EXPECT_NEAR(them.duration, DesignPreviewData::meetingTrackSeconds, 0.01);
    // A sine of amplitude 0.1 has a mean square of 0.1 * 0.1 / 2 = 0.005, so this asks for
    // something clearly audible, while the bound of 1e-6 for silence lies 5000 times lower.
    EXPECT_GT(loudness(me.samples, 4, 11), 0.005);
    // Each track is checked over a stretch where the other side speaks, so swapped or mixed tracks
    // fail even though both have the right length.
    EXPECT_LT(loudness(me.samples, 12.5, 31), 1e-6);
    EXPECT_GT(loudness(them.samples, 12.5, 24), 0.005);
    EXPECT_LT(loudness(them.samples, 0, 12.5), 1e-6);
    EXPECT_FALSE(QFile::exists(AppPaths::meetingTrackURL(meetings[1].meeting.id, MeetingTrack::me)))
        << "one meeting has tracks";
    // These files lie in the program's own folders and not in a scratch folder, so the test has to
    // remove them itself.
    for (const QString &path : std::as_const(written))
        QFile::remove(path);
    QDir(AppPaths::meetingFolder(meeting)).removeRecursively();
}

// In hex, so that a hash can be printed in a failure message.
QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The hash of each file a call of writeSampleAudio wrote, in its order
// (empty for one missing or empty), removed once read.
QList<QByteArray> writtenSampleAudio(const QString &cacheFolder)
{
    // The same fixed moment on each call, so that any difference between two calls comes from the
    // cache and not from the samples.
    const QDateTime now = utcAt(2026, 10, 14, 16, 0);
    QList<DictationRecord> records =
        DesignPreviewData::sampleRecords(now, QTimeZone::utc()).mid(0, 3);
    QList<DesignPreviewData::SampleMeeting> meetings =
        DesignPreviewData::sampleMeetings(now, QTimeZone::utc());
    QList<NoteRecord> notes = DesignPreviewData::sampleNotes(now);
    DesignPreviewData::writeSampleAudio(records, meetings, notes, cacheFolder);
    QStringList paths;
    // A record without a file still takes a place in the list, while a note without one is passed
    // over, as most notes have no sound by design.
    for (const DictationRecord &record : std::as_const(records))
        paths.append(record.audioFileName ? AppPaths::recordingURL(*record.audioFileName) : "");
    for (const NoteRecord &note : std::as_const(notes))
        if (note.audioFileName)
            paths.append(AppPaths::noteAudioURL(*note.audioFileName));
    const QUuid meeting = meetings.first().meeting.id;
    paths += {AppPaths::meetingTrackURL(meeting, MeetingTrack::me),
              AppPaths::meetingTrackURL(meeting, MeetingTrack::them)};
    QList<QByteArray> files;
    for (const QString &path : std::as_const(paths)) {
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // A missing file is marked by an empty entry and not by the hash of no bytes, which would
        // look like a valid result.
        files.append(bytes.isEmpty() ? QByteArray() : sha256(bytes));
        // Removed at once, so the next call cannot pass by finding the files of this one.
        QFile::remove(path);
    }
    QDir(AppPaths::meetingFolder(meeting)).removeRecursively();
    return files;
}

TEST(DesignPreviewSamplesTest, TonesCopiedFromTheCacheAreTheTonesMadeAfresh)
{
    const QList<QByteArray> fresh = writtenSampleAudio({});
    // Three records, two notes with sound and the two tracks of one meeting.
    ASSERT_EQ(fresh.size(), 7);
    for (const QByteArray &file : fresh)
        ASSERT_FALSE(file.isEmpty());
    const TestSupport::ScratchDir cache;
    // The first call fills the folder and the second finds it filled; both must give the bytes
    // made without a cache.
    EXPECT_EQ(writtenSampleAudio(cache.path()), fresh) << "filling the cache";
    EXPECT_EQ(writtenSampleAudio(cache.path()), fresh) << "read from the cache";
    const QStringList kept = QDir(cache.path()).entryList(QDir::Files);
    // Sounds with equal content share one cache entry, so the folder holds as many files as there
    // are different hashes. The set drops the repeats.
    EXPECT_EQ(std::size_t(kept.size()), std::set<QByteArray>(fresh.begin(), fresh.end()).size())
        << kept.join(' ').toStdString();

    // A later run copies what is kept and makes nothing there again (its
    // files aside would touch the folder).
    std::set<QByteArray> replaced;
    for (const QString &name : kept) {
        // Each kept file is overwritten with its own name as content. If these odd bytes turn up
        // in the output, it was copied from the cache; a tone made again would have another hash.
        TestSupport::writeFile(cache.file(name), name.toUtf8());
        replaced.insert(sha256(name.toUtf8()));
    }
    // Read only after the files were replaced, because that too may touch the folder. Adding,
    // renaming or removing an entry changes a folder's time, so an equal time afterwards means
    // none of that happened.
    const QDateTime changed = QFileInfo(cache.path()).lastModified();
    for (const QByteArray &file : writtenSampleAudio(cache.path()))
        EXPECT_TRUE(replaced.count(file)) << file.toStdString();
    EXPECT_EQ(QFileInfo(cache.path()).lastModified(), changed);
}

TEST(DesignPreviewStatesTest, UnknownNamesAreNotSteps)
{
    // Names of steps are matched exactly, so a capital letter is enough to make one unknown.
    EXPECT_TRUE(DesignPreviewStates::find(QStringLiteral("banners-all")));
    EXPECT_FALSE(DesignPreviewStates::find(QStringLiteral("Banners-all")));
    EXPECT_FALSE(DesignPreviewStates::find(QString()));
    EXPECT_TRUE(DesignPreviewStates::names().contains(QStringLiteral("support-card-closed")));
}

TEST(DesignPreviewTrayTest, TrayMenuOnSampleDataWithTheUpdaterNeverConfigured)
{
    auto state = DesignPreviewData::makeAppState(DesignPreviewData::openSuite(), {});
    AppState &app = *state->appState;
    // The preview's updater is neither set up nor running, which the menu below has to reflect.
    EXPECT_FALSE(app.updater().isConfigured());
    EXPECT_FALSE(app.updater().isStarted());
    const QList<MenuBarEntry> entries = MenuBarMenu::entries(AppMenuBar::state(app), {});
    ASSERT_EQ(entries.size(), 15);
    // The entry keeps its place in the menu but is disabled, so the picture shows the full menu
    // while nothing can start an update check. Its position is fixed here, so an entry added above
    // it shifts this index.
    EXPECT_EQ(entries[8].text, QStringLiteral("Sprawdź aktualizacje…"));
    EXPECT_FALSE(entries[8].enabled);
    EXPECT_TRUE(DesignPreviewStates::find(QStringLiteral("tray-menu")));
}
