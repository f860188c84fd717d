/*
 * Runs SpeakerLabelProcessor against a real database, with the real diarizer on synthesised speech
 * in one test and a scripted fake in the others. Given a meeting, the processor finds its `them`
 * track, asks the diarizer for turns and stores labels on the segments; the tests then read back
 * the segments and the log. SetUp creates the meeting and chooses the track path, but a test that
 * needs the file writes it itself. The tests with speech need espeak-ng to be installed.
 */
#include "Meetings/Speakers/SpeakerLabelProcessor.h"
#include "Audio/AudioDecoder.h"
#include "Audio/TakeFileWriter.h"
#include "Data/Database.h"
#include "Data/Store.h"
#include "Meetings/Speakers/LocalSpeakerDiarizer.h"
#include "support/Await.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Utterance
{
    // Index into `voices`, and later the truth that the labels are checked against.
    int voice;
    const char *text;
};

// Two synthetic voices taking turns on the other side of a call.
const std::vector<Utterance> script{
    {1, "Good morning, I would like to start with the budget for next year."},
    {0, "That sounds fine, but the hiring plan has to come first."},
    {1, "We can afford two new people if the sales keep growing."},
    {0, "Then let us write that down and ask finance on Monday."},
    {1, "I will send the numbers to everybody after this call."},
    {0, "Thank you, and please include the costs of the new office."},
};
// Voice name, pitch and speed, handed to espeak-ng as -v, -p and -s.
const char *const voices[][3] = {{"en+m1", "35", "150"}, {"en+f3", "75", "170"}};

std::vector<float> speak(const Utterance &utterance, const QString &folder, int index)
{
    const QString wav = QDir(folder).filePath(QStringLiteral("u%1.wav").arg(index));
    const auto *voice = voices[utterance.voice];
    // execute blocks until the program ends and returns a negative value if it cannot start, so a
    // missing espeak-ng throws too.
    const int status = QProcess::execute(
        QStringLiteral("espeak-ng"),
        {QStringLiteral("-v"), QString::fromLatin1(voice[0]), QStringLiteral("-p"),
         QString::fromLatin1(voice[1]), QStringLiteral("-s"), QString::fromLatin1(voice[2]),
         QStringLiteral("-w"), wav, QString::fromLatin1(utterance.text)});
    if (status != 0)
        throw std::runtime_error("espeak-ng failed");
    // Decoded at 16000 samples a second, the rate by which writeScript turns sample counts into
    // seconds.
    std::vector<float> samples = AudioDecoder::decode16kMonoBlocking(wav).samples;
    // Without the synthesiser's trailing silence, so the turn ends with the voice.
    while (!samples.empty() && std::fabs(samples.back()) < 1e-3f)
        samples.pop_back();
    return samples;
}

// A `them` track of the script with its segments, one per utterance.
struct TrackFixture
{
    std::vector<int> voiceOf;
    QList<MeetingSegmentRecord> segments;
};

TrackFixture writeScript(const QString &path, const QString &folder, const QUuid &meeting)
{
    TrackFixture fixture;
    // The track opens with one second of silence, so the first segment starts at 1.0.
    std::vector<float> track(16000, 0.0f);
    for (std::size_t i = 0; i < script.size(); ++i) {
        const std::vector<float> speech = speak(script[i], folder, int(i));
        MeetingSegmentRecord segment;
        segment.meetingID = meeting;
        segment.track = MeetingTrack::them;
        // Start and end come from the track length just before and after the samples go in, so the
        // bounds match the speech exactly.
        segment.start = double(track.size()) / 16000;
        track.insert(track.end(), speech.begin(), speech.end());
        segment.end = double(track.size()) / 16000;
        segment.text = QString::fromLatin1(script[i].text);
        fixture.segments.append(segment);
        fixture.voiceOf.push_back(script[i].voice);
        // A pause of 12000 / 16000 = 0.75 seconds after each utterance, outside its segment.
        track.insert(track.end(), 12000, 0.0f);
    }
    TakeFileWriter writer;
    if (!writer.open(path) || !writer.write(track.data(), track.size()) || !writer.close())
        throw std::runtime_error("cannot write the track");
    return fixture;
}

class FakeDiarizer final : public SpeakerDiarizing
{
public:
    QCoro::Task<std::vector<SpeakerTurn>> diarize(QString) override
    {
        // Counted before the throw, so a failed run still shows as one call.
        ++calls;
        // Thrown inside a coroutine, this reaches the caller when the task is awaited.
        if (fails)
            throw std::runtime_error("engine broke");
        co_return turns;
    }
    int calls = 0;
    bool fails = false;
    // x covers 0 to 5 and y 5 to 9, so segments at 1 to 3 and 6 to 8 fall to different voices.
    std::vector<SpeakerTurn> turns{{QStringLiteral("x"), 0, 5}, {QStringLiteral("y"), 5, 9}};
};

class SpeakerLabelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database = std::make_shared<Database>(Store::openContainer(scratch.file("Velmora.store")));
        MeetingRecord record;
        record.id = meetingID;
        TestAwait::run(database->createMeeting(record));
        // Just the path: no file exists there until a test writes it.
        track = scratch.file(QStringLiteral("them.caf"));
    }
    SpeakerLabelProcessor processor(std::shared_ptr<SpeakerDiarizing> diarizer,
                                    bool supported = true)
    {
        return SpeakerLabelProcessor(
            database, std::move(diarizer),
            [this](QUuid, MeetingTrack t) {
                // `track` is read when the processor asks for it, through the captured `this`, so
                // a processor must not outlive the fixture.
                return t == MeetingTrack::them ? track : scratch.file(QStringLiteral("me.caf"));
            },
            supported);
    }
    MeetingSegmentRecord add(MeetingTrack which, double start, double end, bool isEcho = false)
    {
        MeetingSegmentRecord segment;
        segment.meetingID = meetingID;
        segment.track = which;
        segment.start = start;
        segment.end = end;
        segment.text = QStringLiteral("tekst");
        segment.isEcho = isEcho;
        TestAwait::run(database->appendSegment(segment));
        return segment;
    }
    QList<MeetingSegmentRecord> stored() { return TestAwait::run(database->segments(meetingID)); }

    // Members are destroyed in reverse order, so the fixture gives up the database before the
    // scratch folder that holds its file.
    LogCapture log;
    TestSupport::ScratchDir scratch;
    std::shared_ptr<Database> database;
    QUuid meetingID = QUuid::createUuid();
    QString track;
};

TEST_F(SpeakerLabelTest, labelsARealTrackWithTheRealEngine)
{
    const TrackFixture fixture = writeScript(track, scratch.path(), meetingID);
    for (const MeetingSegmentRecord &segment : fixture.segments)
        TestAwait::run(database->appendSegment(segment));
    // On the other track, so it must stay without a label whatever is heard at that time.
    const MeetingSegmentRecord mine = add(MeetingTrack::me, 2, 4);
    // On the diarized track but marked as echo, which must keep it without a label too.
    const MeetingSegmentRecord echo = add(MeetingTrack::them, 0.2, 0.6, true);

    auto labels = processor(std::make_shared<LocalSpeakerDiarizer>());
    TestAwait::run(labels.process(meetingID));

    const QList<MeetingSegmentRecord> after = stored();
    for (std::size_t i = 0; i < fixture.voiceOf.size(); ++i) {
        SCOPED_TRACE(i);
        const auto found = std::find_if(after.begin(), after.end(), [&](const auto &s) {
            return s.id == fixture.segments[int(i)].id;
        });
        ASSERT_NE(found, after.end());
        // The script opens with voice 1: it is heard first, so it is "1".
        EXPECT_EQ(found->speaker,
                  fixture.voiceOf[i] == 1 ? QStringLiteral("1") : QStringLiteral("2"));
    }
    for (const MeetingSegmentRecord &untouched : {mine, echo}) {
        const auto found = std::find_if(after.begin(), after.end(),
                                        [&](const auto &s) { return s.id == untouched.id; });
        ASSERT_NE(found, after.end());
        EXPECT_FALSE(found->speaker);
    }
    // The 2 counts voices, as six segments were labelled above.
    EXPECT_EQ(LogCapture::count(QStringLiteral("Meeting speakers: 2 labeled in")), 1);
}

TEST_F(SpeakerLabelTest, stepsThatDoNothing)
{
    auto diarizer = std::make_shared<FakeDiarizer>();
    add(MeetingTrack::them, 1, 3);
    const auto before = stored();

    // The temporary processor lives until the whole statement ends, and run waits for the task
    // within it.
    TestAwait::run(processor(diarizer).process(meetingID));
    EXPECT_EQ(diarizer->calls, 0) << "no track file";

    // With a track file and a segment in place, the unsupported system is left as the reason not
    // to call the engine.
    TakeFileWriter writer;
    const std::vector<float> silence(16000, 0.0f);
    ASSERT_TRUE(writer.open(track) && writer.write(silence.data(), silence.size()) &&
                writer.close());
    TestAwait::run(processor(diarizer, false).process(meetingID));
    EXPECT_EQ(diarizer->calls, 0) << "unsupported system";
    EXPECT_EQ(stored(), before);
}

TEST_F(SpeakerLabelTest, withoutHeardSpeechTheEngineIsNotAsked)
{
    auto diarizer = std::make_shared<FakeDiarizer>();
    // The content is no audio; the fake never reads it, so the file only has to exist.
    TestSupport::writeFile(track, "x");
    // One segment on the `me` track and one echo leave nothing to label, although the track file
    // is there.
    add(MeetingTrack::me, 1, 3);
    add(MeetingTrack::them, 1, 3, true);
    TestAwait::run(processor(diarizer).process(meetingID));
    EXPECT_EQ(diarizer->calls, 0);
}

TEST_F(SpeakerLabelTest, engineFailureIsLoggedAndStoresNothing)
{
    auto diarizer = std::make_shared<FakeDiarizer>();
    diarizer->fails = true;
    TestSupport::writeFile(track, "x");
    add(MeetingTrack::them, 1, 3);
    add(MeetingTrack::them, 6, 8);
    const auto before = stored();
    TestAwait::run(processor(diarizer).process(meetingID));
    EXPECT_EQ(diarizer->calls, 1);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(LogCapture::count(QStringLiteral("Diarization failed: engine broke")), 1);

    // The same diarizer and segments again: the failed run must have left nothing behind that
    // stops a later one.
    diarizer->fails = false;
    TestAwait::run(processor(diarizer).process(meetingID));
    const auto after = stored();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].speaker, QStringLiteral("1"));
    EXPECT_EQ(after[1].speaker, QStringLiteral("2"));
}

TEST(LocalSpeakerDiarizerTest, modelFolderIsLoadedAndAFailedPreparationIsRetried)
{
    TestSupport::ScratchDir scratch;
    const QString model = scratch.file(QStringLiteral("model"));
    DiarizationConfiguration configuration;
    configuration.modelFolder = model;
    EXPECT_FALSE(LocalSpeakerDiarizer::isAvailable(configuration));
    EXPECT_TRUE(LocalSpeakerDiarizer::isAvailable());

    const QString track = scratch.file(QStringLiteral("them.caf"));
    const TrackFixture fixture = writeScript(track, scratch.path(), QUuid::createUuid());
    LocalSpeakerDiarizer diarizer(configuration);
    // The model folder does not exist yet. The same diarizer is used again below, so this failure
    // must not be remembered.
    EXPECT_THROW(TestAwait::run(diarizer.diarize(track)), std::runtime_error);

    // An identity projection: the packaged space is the statistics' own.
    constexpr qint32 size = 2 * 29;
    // The file is the size twice, as 4-byte integers of 58, then 58 * 58 floats, all in the
    // machine's own byte order: 8 + 13456 = 13464 bytes.
    QByteArray bytes(reinterpret_cast<const char *>(&size), 4);
    bytes += QByteArray(reinterpret_cast<const char *>(&size), 4);
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            const float value = r == c ? 1.0f : 0.0f;
            bytes += QByteArray(reinterpret_cast<const char *>(&value), 4);
        }
    }
    QDir().mkpath(model);
    TestSupport::writeFile(QDir(model).filePath(QStringLiteral("speaker-projection.bin")), bytes);
    const std::vector<SpeakerTurn> withModel = TestAwait::run(diarizer.diarize(track));
    const std::vector<SpeakerTurn> plain = TestAwait::run(LocalSpeakerDiarizer().diarize(track));
    // Speakers and times must match exactly, not just roughly, since multiplying by the identity
    // alters no value.
    EXPECT_EQ(withModel, plain);
    std::set<QString> speakers;
    for (const SpeakerTurn &turn : plain)
        speakers.insert(turn.speaker);
    EXPECT_EQ(speakers.size(), 2u);
    EXPECT_THROW(TestAwait::run(LocalSpeakerDiarizer().diarize(scratch.file("none.caf"))),
                 std::exception);
}

} // namespace
