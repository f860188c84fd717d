// A meeting through the recorder's whole post-processing chain, in a
// process of its own as the application runs it: the speech service and
// the AI relay as fakes on 127.0.0.1, the store a real file, the tracks
// spoken by espeak-ng with two voices on the other side of the call.
#include "../../Enhancement/FakeChatService.h"
#include "../Cloud/CloudFixtures.h"
#include "../Cloud/FakeSpeechService.h"
#include "ChainScript.h"

#include "App/Base/AppPaths.h"
#include "Audio/AudioDecoder.h"
#include "Data/Database.h"
#include "Data/Store.h"
#include "support/Await.h"
#include "support/ProcessRunner.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>

namespace {

using ChainScript::Turn;
using namespace std::chrono_literals;

// Ten minutes in milliseconds; it bounds a whole child run and also the wait for the first notes
// call.
constexpr int childTimeoutMs = 600000;
// Samples per second, as a double so that dividing a sample count by it keeps the fraction of a
// second.
constexpr double rate = 16000;

// --- the fixture meeting, spoken once -----------------------------------------

// Voice, pitch and speed: the microphone, then the two voices on the other track.
const char *const voices[][3] = {
    {"pl", "50", "160"}, {"pl+m1", "35", "150"}, {"pl+f3", "75", "170"}};

// Speaks the turn's live text through files named after the index, so turns do not overwrite each
// other, and returns the voice as 16 kHz mono samples. turn.voice picks the row of the table
// above, so it must be 0, 1 or 2.
std::vector<float> speak(const Turn &turn, const QString &folder, int index)
{
    const QString text = QDir(folder).filePath(QStringLiteral("turn%1.txt").arg(index));
    const QString wav = QDir(folder).filePath(QStringLiteral("turn%1.wav").arg(index));
    TestSupport::writeFile(text, turn.live.toUtf8());
    const auto *voice = voices[turn.voice];
    // The option -b 1 declares the text file as UTF-8, which the Polish letters need. execute
    // waits for the program and returns a negative number when it cannot start or crashes, so the
    // check for non-zero covers those cases too.
    const int status = QProcess::execute(QStringLiteral("espeak-ng"),
                                         {QStringLiteral("-b"), QStringLiteral("1"),
                                          QStringLiteral("-v"), QString::fromLatin1(voice[0]),
                                          QStringLiteral("-p"), QString::fromLatin1(voice[1]),
                                          QStringLiteral("-s"), QString::fromLatin1(voice[2]),
                                          QStringLiteral("-w"), wav, QStringLiteral("-f"), text});
    if (status != 0)
        throw std::runtime_error("espeak-ng failed");
    std::vector<float> samples = AudioDecoder::decode16kMonoBlocking(wav).samples;
    // Without the synthesiser's silence at either end, so a turn's times are its voice's.
    while (!samples.empty() && std::fabs(samples.back()) < 1e-3f)
        samples.pop_back();
    // If every sample was below the threshold, the loop above has emptied the vector; the search
    // then returns its end, nothing is erased and the turn comes back empty.
    const auto first = std::find_if(samples.begin(), samples.end(),
                                    [](float sample) { return std::fabs(sample) >= 1e-3f; });
    samples.erase(samples.begin(), first);
    return samples;
}

// The turns one after the other, 1.6 s apart, each on its own track while
// the other track is silent.
ChainScript::Fixture synthesize(const QString &folder)
{
    ChainScript::Fixture fixture{ChainScript::turns(), {}, {}};
    // The shared clock of both tracks, in samples. It starts at 16000, so the meeting opens with
    // one second of silence.
    std::size_t at = std::size_t(rate);
    for (qsizetype i = 0; i < fixture.turns.size(); ++i) {
        Turn &turn = fixture.turns[i];
        const std::vector<float> speech = speak(turn, folder, int(i));
        std::vector<float> &track = turn.track == MeetingTrack::me ? fixture.me : fixture.them;
        // Pads this track with silence from its own last speech up to now. It never cuts, as the
        // clock has moved past the end of both tracks. A first turn of 2 s gets 16000 zeros and
        // 32000 samples, so it runs from 1 to 3 s, and the next turn starts at sample 73600, which
        // is 4.6 s.
        track.resize(at, 0.0f);
        track.insert(track.end(), speech.begin(), speech.end());
        turn.start = double(at) / rate;
        at += speech.size();
        turn.end = double(at) / rate;
        at += std::size_t(1.6 * rate);
    }
    // Both tracks end at the same sample, with the last 1.6 s pause included, whichever of them
    // spoke last.
    fixture.me.resize(at, 0.0f);
    fixture.them.resize(at, 0.0f);
    return fixture;
}

struct SpokenFixture
{
    // The folder is declared before the fixture and so is built first; synthesize already writes
    // its text and sound files there. The saved folder is what the child gets as its fixture
    // argument.
    SpokenFixture()
        : fixture(synthesize(folder.path()))
    {
        ChainScript::save(folder.path(), fixture);
    }
    TestSupport::ScratchDir folder;
    ChainScript::Fixture fixture;
};

const SpokenFixture &spoken()
{
    // Built on the first call and kept until the test process ends, so the tests share one
    // synthesis and the folder stays there for each child. If the synthesis throws, the next call
    // tries again.
    static const SpokenFixture value;
    return value;
}

// --- the cloud speech service -------------------------------------------------

// Stretches of sound, the short pauses inside a sentence closed.
std::vector<CloudFixtures::Burst> stretches(const std::vector<float> &samples)
{
    std::vector<CloudFixtures::Burst> result;
    for (const CloudFixtures::Burst &burst : CloudFixtures::bursts(samples)) {
        // Pauses under 0.6 s belong to one turn, while turns lie at least 1.6 s apart. Bursts at
        // 1.0-2.0, 2.3-3.0 and 4.6-6.0 become the stretches 1.0-3.0 and 4.6-6.0.
        if (!result.empty() && burst.start - result.back().end < 0.6)
            result.back().end = burst.end;
        else
            result.push_back(burst);
    }
    return result;
}

// What the cloud hears in an upload of one track: its n-th stretch of
// speech is the n-th turn on the track, the turn's words spread evenly.
FakeSpeechService::Hearing cloudHearing(const QList<Turn> &turns)
{
    // The turns are copied into the returned function, so it does not depend on the caller's list
    // staying alive.
    return [turns](const std::string &fileName, const std::vector<float> &samples) {
        // rfind with position 0 matches only at the start of the name, so this asks whether the
        // name begins with "me."; any other name counts as the other track.
        const MeetingTrack track =
            fileName.rfind("me.", 0) == 0 ? MeetingTrack::me : MeetingTrack::them;
        QStringList texts;
        for (const Turn &turn : turns) {
            if (turn.track == track)
                texts.append(turn.cloud);
        }
        std::vector<ElevenLabsSTT::Word> words;
        const std::vector<CloudFixtures::Burst> found = stretches(samples);
        for (std::size_t i = 0; i < found.size(); ++i) {
            // A stretch beyond the last turn of the track is heard as the single word "nadmiar".
            // Extra sound thus reaches the transcript and fails the comparison there, instead of
            // reading past the list.
            const QStringList parts =
                texts.value(qsizetype(i), QStringLiteral("nadmiar")).split(' ');
            const double step = (found[i].end - found[i].start) / double(parts.size());
            for (qsizetype k = 0; k < parts.size(); ++k)
                words.push_back({parts[k], found[i].start + step * double(k),
                                 found[i].start + step * double(k + 1)});
        }
        return words;
    };
}

// --- the AI relay ---------------------------------------------------------------

QJsonObject bodyOf(const std::string &body)
{
    // Text that is not JSON gives an empty object here, so taskOf returns an empty string for it
    // and answer replies with status 400.
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}
QString taskOf(const std::string &body)
{
    return bodyOf(body)["velmora_task"].toObject()["kind"].toString();
}
QString messageOf(const std::string &body)
{
    return bodyOf(body)["messages"].toArray()[0].toObject()["content"].toString();
}

// The same notes whatever the transcript says, so the tests can compare the stored summary
// literally. What the notes were made from is checked in the recorded request instead.
const QString notesReply = QStringLiteral("## Podsumowanie\n- Budżet i plan zatrudnienia na "
                                          "przyszły rok [0:01]\n\n## Zadania\n- Wysłać liczby");

// Every line of a correction batch back, the misheard name spelled as the
// glossary has it; notes after the template.
void answer(const httplib::Request &request, httplib::Response &response)
{
    const QString kind = taskOf(request.body);
    QString reply;
    if (kind == QLatin1String("transcript_correction")) {
        // Takes everything after the first marker, so the numbered lines come back with their
        // numbers. The line "4|Stać nas na dwie osoby, jeśli sprzedaż Welmory urośnie." returns
        // with Velmory, and the other seven return unchanged.
        reply = messageOf(request.body).section(QStringLiteral("Transkrypt:\n"), 1);
        reply.replace(QStringLiteral("Welmory"), QStringLiteral("Velmory"));
    } else if (kind == QLatin1String("meeting_notes")) {
        reply = notesReply;
    } else {
        response.status = 400;
        return;
    }
    response.set_content(FakeChatService::chatBody(reply.toStdString(), "stop"),
                         "application/json");
}

// --- the chain in its process -------------------------------------------------

// What the chain left in the store; the segments in time order.
struct Stored
{
    MeetingRecord meeting;
    QList<MeetingSegmentRecord> segments;
};

// Each test has its own data folder and its own two fake services, while the spoken meeting is
// shared. The child learns of them through its environment and arguments. The tests read its
// results from the store file, its output and the requests the fakes recorded, which add up over
// all children of one test.
class MeetingChainTest : public ::testing::Test
{
protected:
    void SetUp() override { environment.insert(QStringLiteral("VELMORA_DATA_DIR"), data.path()); }

    QStringList arguments(const char *mode, std::optional<int> relaySeconds = {}) const
    {
        // The order is the one the child's main reads: mode, fixture folder, speech base, relay
        // base and, if given, the seconds that bound a relay call.
        QStringList list{QString::fromLatin1(mode), spoken().folder.path(),
                         speech.base().toString(), relay.baseURL().toString()};
        if (relaySeconds)
            list.append(QString::number(*relaySeconds));
        return list;
    }
    ProcessRunner::Result run(const char *mode, std::optional<int> relaySeconds = {}) const
    {
        return ProcessRunner::run(QString::fromUtf8(MEETING_CHAIN_CHILD),
                                  arguments(mode, relaySeconds), environment, childTimeoutMs);
    }

    Stored stored() const
    {
        // Opens the file the child wrote, so call this once that child has ended. The object is
        // local and closes with the call, before a test starts its next child.
        Database store(Store::openContainer(data.file(QStringLiteral("Velmora.store"))));
        const QList<MeetingRecord> all = TestAwait::run(store.meetings(QString(), 10));
        // A fatal assertion cannot be used in a function that returns a value. An empty store is
        // therefore recorded as a failure and an empty result goes back.
        EXPECT_EQ(all.size(), 1);
        if (all.isEmpty())
            return {};
        Stored result{*TestAwait::run(store.meeting(all[0].id)),
                      TestAwait::run(store.segments(all[0].id))};
        // The checks pair segments with turns by index, so the segments of the two tracks have to
        // be interleaved by time.
        std::stable_sort(result.segments.begin(), result.segments.end(),
                         [](const auto &a, const auto &b) { return a.start < b.start; });
        return result;
    }
    QString meetingFolder(const QUuid &id) const
    {
        // Built from the test's data folder, as VELMORA_DATA_DIR is set for the child and not for
        // this process.
        return data.file(QStringLiteral("Meetings/") + AppPaths::idText(id));
    }

    // The turns as the chain leaves them: the cloud's words at the turns'
    // times, the two voices on the other track told apart, and the relay's
    // fix where `corrected`.
    static void expectTranscript(const QList<MeetingSegmentRecord> &segments, bool corrected)
    {
        const QList<Turn> &turns = spoken().fixture.turns;
        // The loop indexes the segments by turn, so the counts must match first. A failure here
        // ends this function but not the test that called it.
        ASSERT_EQ(segments.size(), turns.size());
        for (qsizetype i = 0; i < turns.size(); ++i) {
            SCOPED_TRACE(i);
            const Turn &turn = turns[i];
            const MeetingSegmentRecord &segment = segments[i];
            // True for the fourth turn alone, and there only when the relay's correction is
            // expected to have been stored.
            const bool fixed = corrected && !turn.corrected.isEmpty();
            EXPECT_EQ(segment.track, turn.track);
            EXPECT_EQ(segment.text, fixed ? turn.corrected : turn.cloud);
            // The cloud's wording is kept beside a changed line. A line that the relay sent back
            // unchanged must have no original text.
            EXPECT_EQ(segment.originalText, fixed ? std::optional(turn.cloud) : std::nullopt);
            // Microphone turns carry no speaker. On the other track the labels must equal the
            // script's voice numbers, where voice 1 is the first to speak.
            EXPECT_EQ(segment.speaker,
                      turn.voice == 0 ? std::nullopt : std::optional(QString::number(turn.voice)));
            EXPECT_FALSE(segment.isEcho);
            // The times come from the sound found in the upload and not from the script, so a
            // quarter of a second is allowed. With 1.6 s between turns, that cannot hide a mix-up
            // of neighbours.
            EXPECT_NEAR(segment.start, turn.start, 0.25);
            EXPECT_NEAR(segment.end, turn.end, 0.25);
            QStringList words;
            for (const MeetingWord &word : segment.words)
                words.append(word.text);
            // The word list has to follow the text: after a correction it must hold the corrected
            // words as well.
            EXPECT_EQ(words.join(' '), segment.text);
        }
    }
    // The transcript lines of a notes request without their clocks: what
    // the notes were made from.
    static QStringList notesLines(const std::string &body)
    {
        const QString message = messageOf(body);
        const QString open = QStringLiteral("<transcript>\n");
        const qsizetype from = message.indexOf(open) + open.size();
        const qsizetype to = message.indexOf(QStringLiteral("\n</transcript>"));
        QStringList lines;
        // Cuts each line after its first "] ", so "[0:01] Mówca 1: Dzień dobry" becomes "Mówca 1:
        // Dzień dobry". The clocks are left out because the detected times may differ slightly
        // from the script's.
        for (const QString &line : message.mid(from, to - from).split('\n'))
            lines.append(line.section(QStringLiteral("] "), 1));
        return lines;
    }
    static QStringList expectedNotesLines(bool corrected)
    {
        QStringList lines;
        for (const Turn &turn : spoken().fixture.turns) {
            // The microphone's speaker appears as "Ja", the others as "Mówca 1" and "Mówca 2", in
            // the form notesLines leaves them.
            const QString speaker =
                turn.voice == 0 ? QStringLiteral("Ja") : QStringLiteral("Mówca %1").arg(turn.voice);
            const QString text =
                corrected && !turn.corrected.isEmpty() ? turn.corrected : turn.cloud;
            lines.append(speaker + QStringLiteral(": ") + text);
        }
        return lines;
    }
    static QString expectedCorrectionMessage()
    {
        QStringList lines;
        const QList<Turn> &turns = spoken().fixture.turns;
        // Lines are numbered from 1 across both tracks in time order, so the turn at index 2
        // becomes "3|Zgoda, zapiszę to w notatkach ze spotkania." The text is the cloud's, since
        // the correction has not run yet.
        for (qsizetype i = 0; i < turns.size(); ++i)
            lines.append(QString::number(i + 1) + QLatin1Char('|') + turns[i].cloud);
        return QStringLiteral("Tytuł spotkania: ") + ChainScript::title() +
               QStringLiteral("\n\nSłownik (pisownia nazw i terminów): Velmora\n\nTranskrypt:\n") +
               lines.join('\n');
    }
    std::vector<FakeChatService::Recorded> relayed(const char *kind) const
    {
        std::vector<FakeChatService::Recorded> found;
        for (const FakeChatService::Recorded &request : relay.requests()) {
            if (taskOf(request.body) == QLatin1String(kind))
                found.push_back(request);
        }
        return found;
    }
    // Both tracks were recorded whole, from the meeting's first sample on.
    static void expectWholeTracks(const QByteArray &out)
    {
        // The child prints "TRACKS", then the frames of the microphone track and of the other one,
        // which makes three words. It prints -1 for a track it could not read, and that fails the
        // comparison with the sample counts.
        const QList<QByteArray> words =
            out.mid(out.indexOf("TRACKS")).split('\n').first().split(' ');
        ASSERT_EQ(words.size(), 3) << out.toStdString();
        EXPECT_EQ(words[1].toLongLong(), qint64(spoken().fixture.me.size()));
        EXPECT_EQ(words[2].toLongLong(), qint64(spoken().fixture.them.size()));
    }
    void expectCloudRequests()
    {
        const std::vector<FakeSpeechService::Seen> seen = speech.seen();
        // One upload per track, the microphone first. The fake outlives the children, so a resumed
        // process that repeated the cloud step would raise this count.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].fileName, "me.m4a");
        EXPECT_EQ(seen[1].fileName, "them.m4a");
        for (const FakeSpeechService::Seen &request : seen) {
            EXPECT_EQ(request.apiKey, "sk-test");
            EXPECT_EQ(request.fields.at("language_code"), std::vector<std::string>{"pl"});
            EXPECT_EQ(request.fields.at("keyterms"), std::vector<std::string>{"Velmora"});
        }
    }

    TestSupport::ScratchDir data;
    // A copy of this process's environment, to which SetUp adds the data folder, so the child
    // inherits everything else.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This initialiser calls spoken(), so the synthesis happens while the first test object is
    // being built.
    FakeSpeechService speech{FakeSpeechService::Mode::words, cloudHearing(spoken().fixture.turns)};
    FakeChatService relay;
};

// The path without failures: one child records the meeting and exits after its chain, then the
// store, the disk and the recorded requests are compared with the script.
TEST_F(MeetingChainTest, EveryStepStoresItsOutcomeInTurn)
{
    relay.setHandler([](size_t, const httplib::Request &request, httplib::Response &response) {
        answer(request, response);
    });
    const ProcessRunner::Result result = run("record");
    // Checked before the exit code, which says nothing about the chain if the child did not finish
    // in time.
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    expectWholeTracks(result.out);

    const Stored after = stored();
    expectTranscript(after.segments, true);
    const MeetingRecord &m = after.meeting;
    EXPECT_EQ(m.status, MeetingStatus::completed);
    EXPECT_EQ(m.transcriptModel, QStringLiteral("scribe_v2"));
    EXPECT_EQ(m.transcriptAIModel, QStringLiteral("velmora-ai"));
    // The message is evaluated only when the check fails, which is exactly when the optional holds
    // a value to dereference.
    EXPECT_FALSE(m.transcriptError) << m.transcriptError->toStdString();
    EXPECT_EQ(m.summary, notesReply);
    // The child names no template, so this is the chain's own choice for the meeting; the notes
    // request below must name the same one.
    EXPECT_EQ(m.summaryTemplateID, QStringLiteral("client"));
    EXPECT_EQ(m.summaryModel, QStringLiteral("velmora-ai"));
    EXPECT_FALSE(m.summaryError);
    // The child's retention setting is none, so the finished meeting must lose both its audio flag
    // and its folder.
    EXPECT_FALSE(m.hasAudio);
    EXPECT_FALSE(QFileInfo::exists(meetingFolder(m.id)));

    expectCloudRequests();
    // Each relay step saw what the steps before it stored.
    const std::vector<FakeChatService::Recorded> all = relay.requests();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(taskOf(all[0].body), QStringLiteral("transcript_correction"));
    EXPECT_EQ(messageOf(all[0].body), expectedCorrectionMessage());
    EXPECT_EQ(taskOf(all[1].body), QStringLiteral("meeting_notes"));
    EXPECT_EQ(bodyOf(all[1].body)["velmora_task"].toObject()["template"].toString(),
              QStringLiteral("client"));
    // Compares with the corrected texts: the fourth line must already say "Velmory", which shows
    // that the correction was stored before the notes were requested.
    EXPECT_EQ(notesLines(all[1].body), expectedNotesLines(true));
    for (const FakeChatService::Recorded &request : all)
        EXPECT_EQ(request.header("Authorization"), "Bearer tok-meetings");
}

// One way for the relay to fail, and the message the user should then find in the stored meeting.
struct RelayFailure
{
    // Becomes the suffix of the test's name, so it must be unique and free of spaces and
    // punctuation.
    const char *name;
    // Receives the service as well as the response, because the variant without an answer has to
    // hold the call.
    std::function<void(FakeChatService &, httplib::Response &)> reply;
    // Seconds each relay call may take; the meeting session's own otherwise.
    std::optional<int> relaySeconds;
    // Expected twice: alone as the summary's error, and after "Poprawki AI: " as the transcript's.
    QString description;
};

class RelayFailureTest : public MeetingChainTest, public ::testing::WithParamInterface<RelayFailure>
{};

TEST_P(RelayFailureTest, StoresTheErrorsInPolishAndKeepsTheTranscript)
{
    const RelayFailure &failure = GetParam();
    // The same failing reply meets every relay call, so the correction and the notes both fail in
    // one run.
    relay.setHandler(
        [this, &failure](size_t, const httplib::Request &, httplib::Response &response) {
            failure.reply(relay, response);
        });
    const ProcessRunner::Result result = run("record", failure.relaySeconds);
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();

    const Stored after = stored();
    // The segments keep the cloud's text, times and speakers, and no line has an original text,
    // since no correction was applied.
    expectTranscript(after.segments, false);
    const MeetingRecord &m = after.meeting;
    EXPECT_EQ(m.status, MeetingStatus::completed);
    EXPECT_EQ(m.transcriptModel, QStringLiteral("scribe_v2"));
    EXPECT_FALSE(m.transcriptAIModel);
    EXPECT_EQ(m.transcriptError, QStringLiteral("Poprawki AI: ") + failure.description);
    EXPECT_FALSE(m.summary);
    EXPECT_EQ(m.summaryError, failure.description);
    // The audio is removed even though the notes failed; a failed AI step does not keep the
    // recording on disk.
    EXPECT_FALSE(m.hasAudio);
    EXPECT_FALSE(QFileInfo::exists(meetingFolder(m.id)));
    expectCloudRequests();
    // Exactly one call of each kind: neither is retried, and the failed correction does not stop
    // the notes, which are made from the cloud's wording.
    ASSERT_EQ(relayed("transcript_correction").size(), 1u);
    const std::vector<FakeChatService::Recorded> notes = relayed("meeting_notes");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notesLines(notes[0].body), expectedNotesLines(false));
}

INSTANTIATE_TEST_SUITE_P(
    Variants, RelayFailureTest,
    ::testing::Values(
        RelayFailure{"serverError",
                     [](FakeChatService &, httplib::Response &response) {
                         response.status = 500;
                         response.set_content(R"({"error":{"message":"boom"}})",
                                              "application/json");
                     },
                     std::nullopt, QStringLiteral("Błąd AI (kod 500). Spróbuj ponownie.")},
        RelayFailure{"garbage",
                     [](FakeChatService &, httplib::Response &response) {
                         // No status is set, so the reply goes out as a success and it is the
                         // unreadable body alone that makes the call fail.
                         response.set_content("\x01 to nie jest JSON", "application/json");
                     },
                     std::nullopt, QStringLiteral("Nieoczekiwana odpowiedź AI.")},
        // No answer within the session's whole-transfer limit.
        RelayFailure{"timeOut",
                     [](FakeChatService &relay, httplib::Response &response) {
                         // Ten minutes lie far beyond the 3 s given below, so the client gives up
                         // first and the status set afterwards plays no part. The correction and
                         // the notes each wait out the limit once.
                         relay.holdUntilReleased(std::chrono::minutes(10));
                         response.status = 500;
                     },
                     3, QStringLiteral("AI nie odpowiedziało na czas. Spróbuj ponownie.")}),
    [](const auto &info) { return std::string(info.param.name); });

// The first child is killed while its notes call hangs, then a second one resumes over the same
// data folder and the same fakes. Comparing the store before and after, and counting requests
// across both, shows which steps were repeated.
TEST_F(MeetingChainTest, KilledDuringTheNotesANewProcessMakesOnlyTheNotes)
{
    // Atomic because the service's handler counts on its own thread while the test polls the
    // value.
    std::atomic<int> notesCalls{0};
    relay.setHandler(
        [this, &notesCalls](size_t, const httplib::Request &request, httplib::Response &response) {
            // The first notes call never comes back: its process is killed.
            if (taskOf(request.body) == QLatin1String("meeting_notes") && notesCalls++ == 0) {
                // Reached once: notesCalls++ yields 0 for the first notes call and 1 for the
                // resumed one, which goes on to answer. Correction calls fail the first half of
                // the condition and are not counted.
                relay.holdUntilReleased(std::chrono::minutes(10));
                response.status = 500;
                return;
            }
            answer(request, response);
        });
    {
        // Started directly instead of through run(), which would return only after the child had
        // ended.
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setStandardInputFile(QProcess::nullDevice());
        child.start(QString::fromUtf8(MEETING_CHAIN_CHILD), arguments("record"));
        // Also stops waiting when the child exits early, so a crash fails the next check at once
        // and not after ten minutes.
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return notesCalls.load() >= 1 || child.state() == QProcess::NotRunning; },
            childTimeoutMs));
        // A notes call in progress means that the steps before it have ended. SIGKILL cannot be
        // caught, so the child gets no chance to tidy its store or its files.
        ASSERT_EQ(notesCalls.load(), 1) << child.readAllStandardError().toStdString();
        ::kill(pid_t(child.processId()), SIGKILL);
        // The store is read only after the process is gone. What it printed before the kill can
        // still be read from the pipes.
        ASSERT_TRUE(child.waitForFinished(60000));
        expectWholeTracks(child.readAllStandardOutput());
        // Shows that the first process did log this step, which gives meaning to the check below
        // that the resumed log lacks the same prefix.
        EXPECT_TRUE(child.readAllStandardError().contains("Meeting speakers: 2 labeled"));
    }
    // Lets the held handler return; its reply goes to a process that no longer exists.
    relay.release();

    const Stored killed = stored();
    // The state that recovery has to pick up: still processing, the corrected transcript stored,
    // no summary, and both track files in place because the notes had not finished.
    EXPECT_EQ(killed.meeting.status, MeetingStatus::processing);
    EXPECT_EQ(killed.meeting.transcriptAIModel, QStringLiteral("velmora-ai"));
    EXPECT_FALSE(killed.meeting.summary);
    EXPECT_TRUE(killed.meeting.hasAudio);
    expectTranscript(killed.segments, true);
    for (const MeetingTrack track : {MeetingTrack::me, MeetingTrack::them})
        EXPECT_TRUE(QFileInfo::exists(meetingFolder(killed.meeting.id) +
                                      (track == MeetingTrack::me ? "/me.caf" : "/them.caf")));

    const ProcessRunner::Result resumed = run("resume");
    ASSERT_TRUE(resumed.finished);
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err.toStdString();
    EXPECT_TRUE(resumed.out.contains("IDLE"));
    const QString log = QString::fromUtf8(resumed.err);
    // These log lines belong to the cloud and speaker steps, so their absence shows that the
    // resumed process did not run them again.
    EXPECT_FALSE(log.contains(QStringLiteral("Cloud meeting transcript"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Meeting speakers:"))) << log.toStdString();

    const Stored after = stored();
    // Compares whole segments, not just their texts, so a changed time, label or word would show
    // up too.
    EXPECT_EQ(after.segments, killed.segments) << "correction skipped, nothing relabelled";
    const MeetingRecord &m = after.meeting;
    EXPECT_EQ(m.status, MeetingStatus::completed);
    EXPECT_EQ(m.transcriptAIModel, QStringLiteral("velmora-ai"));
    EXPECT_FALSE(m.transcriptError);
    EXPECT_EQ(m.summary, notesReply);
    EXPECT_EQ(m.summaryTemplateID, QStringLiteral("client"));
    EXPECT_FALSE(m.summaryError);
    EXPECT_FALSE(m.hasAudio);
    EXPECT_FALSE(QFileInfo::exists(meetingFolder(m.id)));

    // Cloud and speakers ran once, the correction once; the notes twice,
    // over the same transcript.
    expectCloudRequests();
    EXPECT_EQ(relayed("transcript_correction").size(), 1u);
    const std::vector<FakeChatService::Recorded> notes = relayed("meeting_notes");
    ASSERT_EQ(notes.size(), 2u);
    // The second process builds its request from the store alone, and it must match the killed
    // one's to the letter, clocks included.
    EXPECT_EQ(messageOf(notes[1].body), messageOf(notes[0].body));
    EXPECT_EQ(notesLines(notes[1].body), expectedNotesLines(true));
}

} // namespace
