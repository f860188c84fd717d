/*
 * Tests the step that replaces a meeting's live transcript with one from the cloud, and the
 * private folder its uploads pass through. Each step test prepares a database row, track files and
 * live segments, runs the step with either a scripted answer or the real client against the fake
 * service, and then checks the stored segments, the meeting row, the requests, the log and the
 * work folder. Expected times derive from the bursts written into the tracks, so changing the
 * shared speech lists changes what many tests expect.
 */
#include "Meetings/Cloud/MeetingCloudTranscription.h"
#include "CloudFixtures.h"
#include "Data/Database.h"
#include "Data/Store.h"
#include "FakeSpeechService.h"
#include "Meetings/Audio/TrackUploadEncoder.h"
#include "Meetings/Cloud/UploadWorkFolder.h"
#include "Networking/HTTP.h"
#include "Support/RawValue.h"
#include "support/Await.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using CloudFixtures::Burst;
using Word = ElevenLabsSTT::Word;

// The speech in both fixture tracks, on the meeting clock.
const std::vector<Burst> themSpeech{{2.0, 3.5}, {12.0, 13.0}, {25.0, 26.5}};
const std::vector<Burst> meSpeech{{12.0, 13.0}};
constexpr double trackSeconds = 40;

MeetingSegmentRecord liveSegment(const QUuid &meeting, MeetingTrack track, Burst burst,
                                 const QString &text, bool isEcho = false)
{
    MeetingSegmentRecord segment;
    segment.meetingID = meeting;
    segment.track = track;
    segment.start = burst.start;
    segment.end = burst.end;
    segment.text = text;
    // The whole text becomes a single word spanning the burst, so segment and word times agree.
    segment.words = {MeetingWord{text, burst.start, burst.end}};
    // A speaker is set so that a test can tell a replaced segment, which has none, from a
    // surviving live one.
    segment.speaker = QStringLiteral("2");
    segment.isEcho = isEcho;
    return segment;
}

// Uses lstat so that a symbolic link is judged by itself and not by its target. A missing path
// gives 0, which cannot be mistaken for the expected 0700; the mask drops the file type bits.
mode_t modeOf(const QString &path)
{
    struct stat status
    {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

// Gives each test its own scratch store, meeting and work folder path. Tests add tracks and
// segments as they need them, build a step from a transcribe function, and read the results back
// through the database. The step's callbacks capture the fixture, so a step must not outlive it.
class CloudStepTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Log counts are compared exactly, so lines left by an earlier test have to go first.
        LogCapture::clear();
        database = std::make_shared<Database>(Store::openContainer(scratch.file("Velmora.store")));
        MeetingRecord record;
        record.id = meetingID;
        record.title = QStringLiteral("Planowanie");
        record.status = MeetingStatus::processing;
        // The model, correction model and old error start out filled, so a test can distinguish a
        // field that was left alone from one that was cleared or rewritten.
        record.transcriptModel = QStringLiteral("whisper-large-v3-turbo");
        record.transcriptAIModel = QStringLiteral("relay/correction");
        record.transcriptError = QStringLiteral("stary błąd");
        TestAwait::run(database->createMeeting(record));
        // Only the path is chosen here. Neither the folder nor its parent exists yet, so a run has
        // to create both.
        workFolder = scratch.file(QStringLiteral("private/VelmoraMeetingUpload"));
    }

    QString trackPath(MeetingTrack track) const
    {
        // A track that was never written is simply a path with no file behind it, which is how
        // tests model a missing track.
        return scratch.file(meetingID.toString(QUuid::WithoutBraces) + QLatin1Char('-') +
                            rawValue(track) + QStringLiteral(".caf"));
    }
    void writeTracks()
    {
        CloudFixtures::writeTrack(trackPath(MeetingTrack::them), trackSeconds, themSpeech);
        CloudFixtures::writeTrack(trackPath(MeetingTrack::me), trackSeconds, meSpeech);
    }
    void addLive(const MeetingSegmentRecord &segment)
    {
        TestAwait::run(database->appendSegment(segment));
    }
    void addLiveTranscript()
    {
        int n = 0;
        for (const Burst &burst : themSpeech)
            addLive(liveSegment(meetingID, MeetingTrack::them, burst,
                                QStringLiteral("na żywo %1").arg(++n)));
        addLive(liveSegment(meetingID, MeetingTrack::me, meSpeech[0], QStringLiteral("ja")));
    }

    // Wires the step to fixed settings and to the given transcribe function. The enabled flag
    // matters to process() only; run() goes ahead without it.
    MeetingCloudTranscription step(MeetingCloudTranscription::Transcribe transcribe,
                                   bool enabled = true)
    {
        MeetingCloudTranscription::Environment env;
        env.database = database;
        env.isEnabled = [enabled] { return enabled; };
        env.trackURL = [this](QUuid, MeetingTrack track) { return trackPath(track); };
        env.language = [] { return std::optional<QString>(QStringLiteral("pl")); };
        env.vocabulary = [] {
            return QStringList{QStringLiteral("Velmora"), QStringLiteral("OKR")};
        };
        env.transcribe = std::move(transcribe);
        // Stands in for the echo filter: a microphone segment that overlaps
        // one of the other track is an echo.
        env.markEchoes = [this](const QList<MeetingSegmentRecord> &all) {
            // Counted on each call, so tests can show that echoes are marked once after a
            // replacement and not at all after a failure.
            ++echoRuns;
            QList<MeetingSegmentRecord> changed;
            for (MeetingSegmentRecord segment : all) {
                // Segments already marked are skipped, so only those whose flag really changes are
                // returned.
                if (segment.track != MeetingTrack::me || segment.isEcho)
                    continue;
                for (const MeetingSegmentRecord &other : all) {
                    // Strict comparisons on both sides: 12.0 to 13.0 overlaps 12.5 to 14.0, but
                    // segments that merely touch at 13.0 do not count.
                    if (other.track == MeetingTrack::them && other.start < segment.end &&
                        segment.start < other.end) {
                        segment.isEcho = true;
                        changed.append(segment);
                        // One overlap is enough; going on could append the same segment again for
                        // a second match.
                        break;
                    }
                }
            }
            return changed;
        };
        env.workFolder = workFolder;
        return MeetingCloudTranscription(std::move(env));
    }

    // A cloud call that answers from a table by track file name.
    MeetingCloudTranscription::Transcribe
    scripted(std::function<std::vector<Word>(const STTRequest &)> answer)
    {
        return
            [this, answer](STTRequest request, QString mimeType) -> QCoro::Task<std::vector<Word>> {
                // Noted before the answer is computed, so a request whose answer throws is still
                // listed. An exception from the answer reaches the step when it awaits the task.
                requests.push_back(request.fileName + QLatin1Char(' ') + mimeType);
                co_return answer(request);
            };
    }

    // Uses the real client against a server at the given base, so request fields, headers and
    // error mapping are exercised as well.
    MeetingCloudTranscription::Transcribe overHttp(const QUrl &base, double deadline = 20)
    {
        stt = std::make_shared<ElevenLabsSTT>(
            std::make_shared<HttpSession>(HTTP::uploadSession()),
            [base]() -> QCoro::Task<KeyLookup<CloudCredential>> {
                co_return KeyLookup<CloudCredential>::of(CloudCredential{
                    base, CloudCredential::Authorization::apiKey(QStringLiteral("sk-test")),
                    false});
            },
            [] { return std::make_shared<HttpSession>(HTTP::uploadSession()); },
            [deadline](double) { return deadline; });
        // The closure shares ownership of the client, so the client stays alive for as long as the
        // step may call it.
        return [client = stt](STTRequest request, QString mimeType) {
            return client->transcribeWords(std::move(request), std::move(mimeType));
        };
    }

    QList<MeetingSegmentRecord> stored() { return TestAwait::run(database->segments(meetingID)); }
    // Dereferences the lookup directly, so the meeting row must exist; SetUp creates it.
    MeetingRecord meeting() { return *TestAwait::run(database->meeting(meetingID)); }
    QStringList workFiles() const
    {
        // Hidden entries are listed too, so a leftover temporary file with a leading dot would
        // still fail the emptiness checks.
        return QDir(workFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    LogCapture log;
    TestSupport::ScratchDir scratch;
    std::shared_ptr<Database> database;
    std::shared_ptr<ElevenLabsSTT> stt;
    QUuid meetingID = QUuid::createUuid();
    QString workFolder;
    QStringList requests;
    int echoRuns = 0;
};

// Keeps the stored order, which lets tests match the segment at index i with the burst at index i.
QList<MeetingSegmentRecord> ofTrack(const QList<MeetingSegmentRecord> &all, MeetingTrack track)
{
    QList<MeetingSegmentRecord> result;
    for (const auto &segment : all) {
        if (segment.track == track)
            result.append(segment);
    }
    return result;
}

// The full path over HTTP: both tracks are encoded, sent, heard and stored. The live segments must
// be gone, the new ones must sit at the bursts' meeting times, and the row must name the cloud
// model with the correction model and old error cleared.
TEST_F(CloudStepTest, replacesBothTracksWithCloudWordsAtMeetingTimes)
{
    writeTracks();
    addLiveTranscript();
    FakeSpeechService service;
    auto cloud = step(overHttp(service.base()));
    EXPECT_TRUE(TestAwait::run(cloud.run(meetingID)));

    const auto seen = service.seen();
    ASSERT_EQ(seen.size(), 2u);
    // The microphone track goes first; the tests with failing tracks rely on this order too.
    EXPECT_EQ(seen[0].fileName, "me.m4a");
    EXPECT_EQ(seen[1].fileName, "them.m4a");
    for (const auto &request : seen) {
        EXPECT_EQ(request.contentType, "audio/mp4");
        EXPECT_EQ(request.apiKey, "sk-test");
        EXPECT_EQ(request.fields.at("model_id"), std::vector<std::string>{"scribe_v2"});
        EXPECT_EQ(request.fields.at("timestamps_granularity"), std::vector<std::string>{"word"});
        EXPECT_EQ(request.fields.at("language_code"), std::vector<std::string>{"pl"});
        EXPECT_EQ(request.fields.at("keyterms"), (std::vector<std::string>{"Velmora", "OKR"}));
    }

    const auto all = stored();
    const auto them = ofTrack(all, MeetingTrack::them);
    ASSERT_EQ(them.size(), 3) << "one segment per burst";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The service reports times on the upload's own clock, so a match here also shows that
        // they were mapped back to the meeting. The tolerance leaves room for the 10 ms detection
        // frames and for encoding.
        EXPECT_NEAR(them[i].start, themSpeech[i].start, 0.05);
        EXPECT_NEAR(them[i].end, themSpeech[i].end, 0.05);
        EXPECT_EQ(them[i].text, QStringLiteral("słowo%1").arg(i + 1));
        // A single word per segment shows that the spacing entries in the answer were not stored
        // as words.
        ASSERT_EQ(them[i].words.size(), 1);
        EXPECT_NEAR(them[i].words[0].start, themSpeech[i].start, 0.05);
        EXPECT_FALSE(them[i].speaker);
        EXPECT_FALSE(them[i].isEcho);
    }
    const auto me = ofTrack(all, MeetingTrack::me);
    ASSERT_EQ(me.size(), 1);
    EXPECT_NEAR(me[0].start, 12.0, 0.05);
    EXPECT_TRUE(me[0].isEcho) << "echoes are marked again over the new segments";
    EXPECT_EQ(echoRuns, 1);

    const MeetingRecord after = meeting();
    EXPECT_EQ(after.transcriptModel, QStringLiteral("scribe_v2"));
    EXPECT_FALSE(after.transcriptAIModel);
    EXPECT_FALSE(after.transcriptError);
    // The uploads are removed after the run, while the folder itself stays with owner-only access.
    EXPECT_TRUE(workFiles().isEmpty());
    EXPECT_EQ(modeOf(workFolder), 0700u);
    EXPECT_EQ(LogCapture::count(QStringLiteral("Cloud meeting transcript: 2 track(s) in")), 1);
}

// One way for the service to fail, with the text the user should then find on the meeting.
struct FailureCase
{
    const char *name;
    FakeSpeechService::Mode mode;
    // Empty: the transport's own text, checked only for its opening.
    QString message;
};

class CloudFailure : public CloudStepTest, public ::testing::WithParamInterface<FailureCase>
{};

// Whatever the failure, the run returns false and leaves segments, model names and echo flags as
// they were; only the error text changes. The old error is replaced, not kept beside the new one.
TEST_P(CloudFailure, keepsTheLiveTranscriptAndSaysWhy)
{
    writeTracks();
    addLiveTranscript();
    const auto before = stored();
    FakeSpeechService service(GetParam().mode);
    // One second is well short of the fake's 2.5 second delay, so the slow mode ends in a timeout.
    auto cloud = step(overHttp(service.base(), 1.0));
    EXPECT_FALSE(TestAwait::run(cloud.run(meetingID)));

    EXPECT_EQ(stored(), before);
    const MeetingRecord after = meeting();
    const QString prefix = QStringLiteral("Transkrypt z chmury: ");
    ASSERT_TRUE(after.transcriptError);
    // A dropped connection has no fixed wording, so the check is only that some text follows the
    // prefix.
    if (GetParam().message.isEmpty()) {
        EXPECT_TRUE(after.transcriptError->startsWith(prefix));
        EXPECT_GT(after.transcriptError->size(), prefix.size());
    } else {
        EXPECT_EQ(*after.transcriptError, prefix + GetParam().message);
    }
    EXPECT_EQ(after.transcriptModel, QStringLiteral("whisper-large-v3-turbo"));
    EXPECT_EQ(after.transcriptAIModel, QStringLiteral("relay/correction"));
    EXPECT_EQ(echoRuns, 0);
    EXPECT_TRUE(workFiles().isEmpty()) << workFiles().join(' ').toStdString();
    EXPECT_EQ(modeOf(workFolder), 0700u);
    // Both tracks fail here; matching the name of the second shows that the step went on after the
    // first failure.
    EXPECT_EQ(LogCapture::count(QStringLiteral("Cloud meeting transcript failed (them)")), 1);
}

// Expected texts come from the error type itself, so rewording a message does not break these
// cases, while mapping a status to the wrong error does.
INSTANTIATE_TEST_SUITE_P(
    Variants, CloudFailure,
    ::testing::Values(
        FailureCase{"serverError", FakeSpeechService::Mode::status500,
                    STTError::server(500, QStringLiteral("upstream broke")).message()},
        FailureCase{"unauthorized", FakeSpeechService::Mode::status401,
                    STTError::unauthorized().message()},
        FailureCase{"rateLimited", FakeSpeechService::Mode::status429,
                    STTError::rateLimited().message()},
        FailureCase{"malformedJson", FakeSpeechService::Mode::malformed,
                    STTError::network(STTError::invalidResponseText()).message()},
        FailureCase{"droppedConnection", FakeSpeechService::Mode::dropped, {}},
        FailureCase{"pastTheTimeLimit", FakeSpeechService::Mode::slow,
                    STTError::timeout().message()}),
    [](const auto &info) { return std::string(info.param.name); });

// The switch governs process(), which must then send nothing and leave even the old error in
// place. A direct run() ignores the switch and sends both tracks, since no live segments exist to
// rule one out.
TEST_F(CloudStepTest, disabledStepReadsNothingButARunStillWorks)
{
    writeTracks();
    auto cloud = step(scripted([](const STTRequest &) { return std::vector<Word>{}; }), false);
    TestAwait::run(cloud.process(meetingID));
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_EQ(meeting().transcriptError, QStringLiteral("stary błąd"));
    EXPECT_TRUE(TestAwait::run(cloud.run(meetingID)));
    EXPECT_EQ(requests.size(), 2);
}

// A meeting whose audio was removed and an id with no row both return false before any request.
// The whole row is compared, so the old error must survive as well.
TEST_F(CloudStepTest, meetingWithoutAudioOrWithoutRowIsLeftAlone)
{
    writeTracks();
    TestAwait::run(database->setMeetingAudioRemoved({meetingID}));
    const MeetingRecord before = meeting();
    auto cloud = step(scripted([](const STTRequest &) { return std::vector<Word>{}; }));
    EXPECT_FALSE(TestAwait::run(cloud.run(meetingID)));
    EXPECT_FALSE(TestAwait::run(cloud.run(QUuid::createUuid())));
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_EQ(meeting(), before);
}

// A partial success counts as success: the run returns true and the row names the cloud model, yet
// it also carries the failed track's error. That track keeps its live text.
TEST_F(CloudStepTest, oneTrackFailingKeepsItsLiveSegmentsAndItsError)
{
    writeTracks();
    addLiveTranscript();
    auto cloud = step(scripted([](const STTRequest &request) -> std::vector<Word> {
        if (request.fileName.startsWith(QStringLiteral("me.")))
            throw STTError::rateLimited();
        return {{QStringLiteral("chmura"), 1.0, 1.5}};
    }));
    EXPECT_TRUE(TestAwait::run(cloud.run(meetingID)));
    const auto me = ofTrack(stored(), MeetingTrack::me);
    ASSERT_EQ(me.size(), 1);
    EXPECT_EQ(me[0].text, QStringLiteral("ja"));
    const MeetingRecord after = meeting();
    EXPECT_EQ(after.transcriptModel, QStringLiteral("scribe_v2"));
    EXPECT_EQ(after.transcriptError,
              QStringLiteral("Transkrypt z chmury: ") + STTError::rateLimited().message());
}

// The microphone track fails first and the other second, each with a different error, so the
// stored text reveals which one wins. With no track succeeding, the model stays unchanged.
TEST_F(CloudStepTest, bothTracksFailingTellsTheLaterFailure)
{
    writeTracks();
    addLiveTranscript();
    // The return type is spelled out because a body that only throws would deduce void, which does
    // not fit the expected function type.
    auto cloud = step(scripted([](const STTRequest &request) -> std::vector<Word> {
        if (request.fileName.startsWith(QStringLiteral("me.")))
            throw STTError::unauthorized();
        throw STTError::tooLarge();
    }));
    EXPECT_FALSE(TestAwait::run(cloud.run(meetingID)));
    const MeetingRecord after = meeting();
    EXPECT_EQ(after.transcriptModel, QStringLiteral("whisper-large-v3-turbo"));
    EXPECT_EQ(after.transcriptError,
              QStringLiteral("Transkrypt z chmury: ") + STTError::tooLarge().message());
}

// An empty answer is a valid result, not a failure: the run returns true, updates the model and
// clears the old error. It must not erase speech already transcribed live, so the stored segments
// stay identical.
TEST_F(CloudStepTest, emptyAnswersNeverDeleteLiveSpeech)
{
    writeTracks();
    // `them` has live speech; `me` has none and goes up whole.
    int n = 0;
    for (const Burst &burst : themSpeech)
        addLive(liveSegment(meetingID, MeetingTrack::them, burst, QStringLiteral("%1").arg(++n)));
    const auto before = stored();
    auto cloud = step(scripted([](const STTRequest &) { return std::vector<Word>{}; }));
    EXPECT_TRUE(TestAwait::run(cloud.run(meetingID)));
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(requests, (QStringList{QStringLiteral("me.m4a audio/mp4"),
                                     QStringLiteral("them.m4a audio/mp4")}));
    // The line is expected only for the track that had live segments to keep.
    EXPECT_EQ(LogCapture::count(QStringLiteral(
                  "Cloud meeting transcript of them came back empty, keeping the live one")),
              1);
    EXPECT_EQ(meeting().transcriptModel, QStringLiteral("scribe_v2"));
    EXPECT_FALSE(meeting().transcriptError);
}

// Two reasons to skip an upload: the microphone's only live segment is an echo, and the other
// track lasts just 0.8 seconds. The run returns false because nothing was sent, but this is not a
// failure, so no error remains.
TEST_F(CloudStepTest, echoOnlyTracksAndShortUploadsAreNotSent)
{
    CloudFixtures::writeTrack(trackPath(MeetingTrack::me), trackSeconds, meSpeech);
    CloudFixtures::writeTrack(trackPath(MeetingTrack::them), 0.8, {{0.1, 0.6}});
    // The final argument marks the segment as an echo; otherwise the track would hold live speech
    // worth sending.
    addLive(liveSegment(meetingID, MeetingTrack::me, meSpeech[0], QStringLiteral("echo"), true));
    const auto before = stored();
    auto cloud = step(scripted([](const STTRequest &) { return std::vector<Word>{}; }));
    EXPECT_FALSE(TestAwait::run(cloud.run(meetingID)));
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(meeting().transcriptError) << "a run without failures clears the old error";
    EXPECT_TRUE(workFiles().isEmpty());
}

// A missing microphone file is passed over without an error, and the run succeeds on the other
// track alone.
TEST_F(CloudStepTest, onlyTheOtherTrackFileExists)
{
    CloudFixtures::writeTrack(trackPath(MeetingTrack::them), trackSeconds, themSpeech);
    auto cloud = step(scripted([](const STTRequest &) {
        return std::vector<Word>{{QStringLiteral("tylko"), 2.0, 2.5}};
    }));
    EXPECT_TRUE(TestAwait::run(cloud.run(meetingID)));
    EXPECT_EQ(requests, QStringList{QStringLiteral("them.m4a audio/mp4")});
    EXPECT_EQ(ofTrack(stored(), MeetingTrack::them).size(), 1);
    EXPECT_EQ(LogCapture::count(QStringLiteral("Cloud meeting transcript: 1 track(s) in")), 1);
}

// A symbolic link stands where the work folder should be. The step must refuse it before encoding
// or sending, so the link's target stays empty, the transcript is untouched and the refusal is
// reported on the meeting.
TEST_F(CloudStepTest, unsafeWorkFolderIsRefusedAndNothingIsWritten)
{
    writeTracks();
    addLiveTranscript();
    const QString elsewhere = scratch.file(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The parent has to exist first, as creating a link does not create directories.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(workFolder).absolutePath()));
    ASSERT_TRUE(QFile::link(elsewhere, workFolder));
    const auto before = stored();
    auto cloud = step(scripted([](const STTRequest &) { return std::vector<Word>{}; }));
    EXPECT_FALSE(TestAwait::run(cloud.run(meetingID)));
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    ASSERT_TRUE(meeting().transcriptError);
    EXPECT_TRUE(meeting().transcriptError->startsWith(QStringLiteral("Transkrypt z chmury: ")));
}

// The default path lies in the runtime directory when that variable is set and in the user's cache
// location otherwise. Preparing a folder creates it with owner-only access, and refuses anything
// that is not a real directory.
TEST(UploadWorkFolderTest, isPrivateAndPerUser)
{
    TestSupport::ScratchDir scratch;
    const QString runtime = scratch.file(QStringLiteral("run"));
    QDir().mkpath(runtime);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    EXPECT_EQ(UploadWorkFolder::defaultPath(), runtime + QStringLiteral("/VelmoraMeetingUpload"));
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(UploadWorkFolder::defaultPath(),
              QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                  QStringLiteral("/VelmoraMeetingUpload"));
    qputenv("XDG_RUNTIME_DIR", saved);

    // The intermediate directories do not exist either, so preparing has to create the whole
    // chain.
    const QString folder = scratch.file(QStringLiteral("a/b/upload"));
    UploadWorkFolder::prepare(folder);
    EXPECT_EQ(modeOf(folder), 0700u);
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    // Preparing an existing folder is not a no-op: the mode was just opened to 0777 and must come
    // back as 0700.
    UploadWorkFolder::prepare(folder);
    EXPECT_EQ(modeOf(folder), 0700u) << "a folder of ours is narrowed";

    const QString file = scratch.file(QStringLiteral("plain"));
    TestSupport::writeFile(file, "x");
    EXPECT_THROW(UploadWorkFolder::prepare(file), TrackUploadError);
    const QString link = scratch.file(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(folder, link));
    // The link is refused even though it points to a folder that was accepted a moment ago, so the
    // check applies to the path itself and not to its target.
    EXPECT_THROW(UploadWorkFolder::prepare(link), TrackUploadError);
}

// Ownership is checked apart from the mode: a folder of another user is refused, not narrowed.
// Root could change its mode regardless, so the refusal cannot come from a failed chmod.
TEST(UploadWorkFolderTest, refusesAFolderOfAnotherUser)
{
    // Changing a folder's owner needs root, so an ordinary run skips the test instead of failing
    // at the chown below.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can hand a folder to another user";
    TestSupport::ScratchDir scratch;
    const QString folder = scratch.file(QStringLiteral("theirs"));
    QDir().mkpath(folder);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    EXPECT_THROW(UploadWorkFolder::prepare(folder), TrackUploadError);
}

} // namespace
