// A recorder process with the whole post-processing chain, for the tests
// that follow a meeting through it and kill it on the way.
//   record <fixture> <speech> <relay> [seconds]
//       records the fixture meeting, then exits once its chain has run
//   resume <fixture> <speech> <relay> [seconds]
//       runs the launch recovery, then exits once the queue is empty
// The data folder is VELMORA_DATA_DIR; <speech> and <relay> are the bases of
// the speech service and of the AI relay; [seconds] bounds every relay call
// in place of the meeting session's own limit.
#include "../Recording/MeetingFakes.h"
#include "ChainScript.h"

#include "App/Base/AppPaths.h"
#include "Data/Database.h"
#include "Data/Store.h"
#include "Meetings/AI/MeetingCorrectionProcessor.h"
#include "Meetings/AI/MeetingNotesProcessor.h"
#include "Meetings/AI/MeetingSummarizer.h"
#include "Meetings/AI/MeetingTranscriptCorrector.h"
#include "Meetings/Audio/TrackReader.h"
#include "Meetings/Cloud/MeetingCloudTranscription.h"
#include "Meetings/EchoFilter.h"
#include "Meetings/MeetingPostProcessingChain.h"
#include "Meetings/MeetingRecorder.h"
#include "Meetings/MeetingRetention.h"
#include "Meetings/Speakers/LocalSpeakerDiarizer.h"
#include "Meetings/Speakers/SpeakerLabelProcessor.h"
#include "Networking/HTTP.h"
#include "Transcription/ElevenLabsSTT.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

struct Options
{
    QString mode;
    QString fixture;
    QUrl speech;
    QUrl relay;
    std::optional<std::chrono::seconds> relayLimit;
};

// The recorder's sources and live transcriber, which the record mode drives.
struct Inputs
{
    std::shared_ptr<FakeSourceState> mic = std::make_shared<FakeSourceState>();
    std::shared_ptr<FakeSourceState> system = std::make_shared<FakeSourceState>();
    std::shared_ptr<FakeTranscriber> transcriber;
};

QString trackURL(QUuid id, MeetingTrack track)
{
    return AppPaths::meetingTrackURL(id, track);
}

std::shared_ptr<MeetingCloudTranscription> cloudStep(const std::shared_ptr<Database> &database,
                                                     const QUrl &speech)
{
    auto stt = std::make_shared<ElevenLabsSTT>(
        std::make_shared<HttpSession>(HTTP::uploadSession()),
        [speech]() -> QCoro::Task<KeyLookup<CloudCredential>> {
            co_return KeyLookup<CloudCredential>::of(CloudCredential{
                speech, CloudCredential::Authorization::apiKey(QStringLiteral("sk-test")), false});
        },
        [] { return std::make_shared<HttpSession>(HTTP::uploadSession()); });
    MeetingCloudTranscription::Environment cloud;
    cloud.database = database;
    cloud.isEnabled = [] { return true; };
    cloud.trackURL = &trackURL;
    cloud.language = [] { return std::optional<QString>(QStringLiteral("pl")); };
    cloud.vocabulary = &ChainScript::vocabulary;
    cloud.transcribe = [stt](STTRequest request, QString mimeType) {
        return stt->transcribeWords(std::move(request), std::move(mimeType));
    };
    cloud.markEchoes = &EchoFilter::mark;
    cloud.workFolder = AppPaths::dataDirectory() + QStringLiteral("/upload");
    return std::make_shared<MeetingCloudTranscription>(std::move(cloud));
}

// The steps as the application builds them, over the fakes' addresses.
MeetingPostProcessingSteps chainSteps(const std::shared_ptr<Database> &database,
                                      const Options &options)
{
    HttpProfile profile = HTTP::meetingLLMSession();
    if (options.relayLimit)
        profile.resourceTimeout = *options.relayLimit;
    const MeetingChat chat(std::make_shared<HttpSession>(profile));
    const MeetingChat::RouteProvider route =
        [base = options.relay]() -> QCoro::Task<std::optional<AIRoute>> {
        co_return AIRoute{base, QStringLiteral("tok-meetings"), std::nullopt};
    };
    MeetingPostProcessingSteps steps;
    steps.cloud = cloudStep(database, options.speech);
    steps.speakers =
        std::make_shared<SpeakerLabelProcessor>(database, std::make_shared<LocalSpeakerDiarizer>(),
                                                &trackURL, LocalSpeakerDiarizer::isAvailable());
    steps.correction = std::make_shared<MeetingCorrectionProcessor>(
        database, std::make_shared<MeetingTranscriptCorrector>(chat, route), [] { return true; },
        &ChainScript::vocabulary);
    steps.notes = std::make_shared<MeetingNotesProcessor>(
        database, std::make_shared<MeetingSummarizer>(chat, route));
    steps.retention = std::make_shared<MeetingRetention>(
        database, [] { return MeetingAudioRetention::none; },
        [](QUuid id) { return AppPaths::meetingFolder(id); },
        [] { return QDateTime::currentDateTimeUtc(); });
    return steps;
}

MeetingEnvironment environment(const std::shared_ptr<Database> &database, Inputs &inputs)
{
    MeetingEnvironment env;
    env.makeMic = [mic = inputs.mic] { return std::make_unique<FakeSource>(mic); };
    env.makeSystem = [system = inputs.system] { return std::make_unique<FakeSource>(system); };
    env.makeTranscriber = [&inputs](QUuid, std::optional<QString>, MeetingTranscribing::Save save) {
        inputs.transcriber = std::make_shared<FakeTranscriber>(std::move(save));
        return inputs.transcriber;
    };
    env.database = database;
    env.trackURL = &trackURL;
    env.language = [] { return std::optional<QString>(QStringLiteral("pl")); };
    env.speechModelReady = [] { return true; };
    return env;
}

// Frames in a track file; -1 when it cannot be read.
int64_t framesOf(const QString &path)
{
    try {
        return TrackReader(path).frames();
    } catch (const std::exception &) {
        return -1;
    }
}

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Records the fixture: each track arrives as one block right after the
// start, so the track holds it from its first sample on, and the live
// transcriber stores the live lines.
QCoro::Task<void> record(MeetingRecorder *recorder, Inputs *inputs, ChainScript::Fixture fixture)
{
    auto starting = recorder->start(ChainScript::title());
    co_await starting;
    if (recorder->phase().kind != MeetingRecorder::Phase::Kind::recording || !inputs->transcriber) {
        say(QStringLiteral("NOT RECORDING"));
        QCoreApplication::exit(3);
        co_return;
    }
    const QUuid id = recorder->phase().meetingID;
    inputs->mic->emit(fixture.me);
    inputs->system->emit(fixture.them);
    for (const MeetingSegmentRecord &segment : ChainScript::liveSegments(fixture, id)) {
        auto saving = inputs->transcriber->produce(segment);
        co_await saving;
    }
    auto stopping = recorder->stop();
    co_await stopping;
    say(QStringLiteral("TRACKS %1 %2")
            .arg(framesOf(trackURL(id, MeetingTrack::me)))
            .arg(framesOf(trackURL(id, MeetingTrack::them))));
    auto idle = recorder->postProcessingIdle();
    co_await idle;
    say(QStringLiteral("IDLE"));
    QCoreApplication::exit(0);
}

QCoro::Task<void> resume(MeetingRecorder *recorder)
{
    recorder->recoverInterruptedMeetings();
    auto recovered = recorder->recovery();
    co_await recovered;
    auto idle = recorder->postProcessingIdle();
    co_await idle;
    say(QStringLiteral("IDLE"));
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 5)
        return 2;
    Options options{arguments[1], arguments[2], QUrl(arguments[3]), QUrl(arguments[4]), {}};
    if (arguments.size() > 5)
        options.relayLimit = std::chrono::seconds(arguments[5].toInt());

    auto database = std::make_shared<Database>(Store::openContainer(AppPaths::storeURL()));
    Inputs inputs;
    MeetingEnvironment env = environment(database, inputs);
    MeetingPostProcessingChain::assign(env, chainSteps(database, options));
    MeetingRecorder recorder(std::move(env));

    if (options.mode == QLatin1String("record")) {
        auto recording = record(&recorder, &inputs, ChainScript::load(options.fixture));
        Q_UNUSED(recording);
    } else if (options.mode == QLatin1String("resume")) {
        auto resuming = resume(&recorder);
        Q_UNUSED(resuming);
    } else {
        return 2;
    }
    return app.exec();
}
