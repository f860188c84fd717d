// The meeting side of the application state: what the recorder is built
// from, and its places in the meeting services the start and stop use.
#include "App/AppMeetingServices.h"
#include "App/AppPaths.h"
#include "App/AppSettings.h"
#include "App/AppState.h"
#include "Audio/SystemMute.h"
#include "Meetings/Audio/MeetingMicCapture.h"
#include "Meetings/Audio/SystemAudioTap.h"
#include "Meetings/Cloud/MeetingCloudTranscription.h"
#include "Meetings/MeetingRecorder.h"
#include "Meetings/MeetingRetention.h"
#include "Meetings/Speakers/LocalSpeakerDiarizer.h"
#include "Meetings/Speakers/SpeakerLabelProcessor.h"
#include "Platform/Audio/AudioServer.h"
#include "Text/DictionaryStore.h"
#include "Transcription/ElevenLabsSTT.h"
#include "Transcription/WhisperEngine.h"

namespace {

// The recorder as the state's start, stop and shortcut see it.
class RecorderSeam final : public MeetingRecording
{
public:
    // `recorder` outlives every call made through this object.
    explicit RecorderSeam(MeetingRecorder &recorder)
        : m_recorder(recorder)
    {}

    Phase phase() const override
    {
        switch (m_recorder.phase().kind) {
        case MeetingRecorder::Phase::Kind::idle:
            return Phase::idle;
        case MeetingRecorder::Phase::Kind::recording:
            return Phase::recording;
        case MeetingRecorder::Phase::Kind::finishing:
            return Phase::finishing;
        }
        return Phase::idle;
    }
    bool isStarting() const override { return m_recorder.isStarting(); }
    QCoro::Task<> start() override { return m_recorder.start(); }
    QCoro::Task<> stop() override { return m_recorder.stop(); }
    void recoverInterruptedMeetings() override { m_recorder.recoverInterruptedMeetings(); }
    void abortForTermination() override { m_recorder.abortForTermination(); }

private:
    MeetingRecorder &m_recorder;
};

class RetentionSeam final : public MeetingRetentionSweeping
{
public:
    explicit RetentionSeam(std::shared_ptr<MeetingRetention> retention)
        : m_retention(std::move(retention))
    {}
    QCoro::Task<> sweep() override { return m_retention->sweep(); }

private:
    std::shared_ptr<MeetingRetention> m_retention;
};

} // namespace

void AppState::buildMeetings()
{
    // The settings outlive the state; a chain may still run while it goes.
    AppSettings *settings = &m_settings;
    m_meetingRetention = std::make_shared<MeetingRetention>(
        m_database, [settings] { return settings->meetingAudioRetention(); },
        [](QUuid id) { return AppPaths::meetingFolder(id); },
        [] { return QDateTime::currentDateTimeUtc(); });

    const auto trackURL = [](QUuid id, MeetingTrack track) {
        return AppPaths::meetingTrackURL(id, track);
    };
    MeetingCloudTranscription::Environment cloud;
    cloud.database = m_database;
    cloud.isEnabled = [settings] { return settings->meetingsCloudTranscript(); };
    cloud.trackURL = trackURL;
    cloud.language = [settings] { return settings->transcriptionLanguage(); };
    const DictionaryStore *dictionary = m_dictionary.get();
    cloud.vocabulary = [dictionary] { return dictionary->data().vocabulary; };
    const ElevenLabsSTT *stt = m_elevenLabs.get();
    cloud.transcribe = [stt](STTRequest request, QString mimeType) {
        return stt->transcribeWords(std::move(request), std::move(mimeType));
    };
    // The echo filter of the live transcription is not built yet: nothing
    // is marked again.
    cloud.markEchoes = [](const QList<MeetingSegmentRecord> &) {
        return QList<MeetingSegmentRecord>();
    };
    m_cloudTranscription = std::make_shared<MeetingCloudTranscription>(std::move(cloud));
    m_diarizer = std::make_shared<LocalSpeakerDiarizer>();
    m_speakerLabels = std::make_shared<SpeakerLabelProcessor>(m_database, m_diarizer, trackURL,
                                                              LocalSpeakerDiarizer::isAvailable());

    auto server = m_audioServer;
    auto processes = server->processes();
    MeetingEnvironment environment;
    environment.makeMic = [settings, server]() -> std::unique_ptr<MeetingAudioSource> {
        return std::make_unique<MeetingMicCapture>(server, settings->meetingsVoiceProcessing());
    };
    environment.makeSystem = [server]() -> std::unique_ptr<MeetingAudioSource> {
        return std::make_unique<SystemAudioTap>(server);
    };
    // The live transcriber is not built yet: the tracks are only recorded.
    environment.makeTranscriber = nullptr;
    environment.database = m_database;
    environment.trackURL = trackURL;
    environment.expectingSystemAudio = [processes] { return processes->anyOtherProcessPlaying(); };
    environment.language = [settings] { return settings->transcriptionLanguage(); };
    environment.setMuteSuppressed = [this](bool suppressed) {
        m_systemMute->setSuppressed(suppressed);
    };
    // Correction and notes join the chain before the retention step. Cloud
    // re-transcription and speaker labels are never resumed.
    environment.postProcessors = {m_cloudTranscription, m_speakerLabels, m_meetingRetention};
    environment.resumeProcessors = {m_meetingRetention};
    environment.outputUsesBuiltInSpeakers = [processes] {
        return processes->defaultOutputIsBuiltInSpeakers();
    };
    environment.speechModelReady = [] { return WhisperEngine::isDownloaded(); };
    environment.currentEvent = [] { return std::optional<CalendarEvent>(); };
    m_meetingRecorder = std::make_unique<MeetingRecorder>(std::move(environment));

    // The start, the stop and the shortcut reach them through the meeting
    // services, unless an isolated run handed in its own.
    if (!m_meetings.recorder)
        m_meetings.recorder = std::make_shared<RecorderSeam>(*m_meetingRecorder);
    if (!m_meetings.retention)
        m_meetings.retention = std::make_shared<RetentionSeam>(m_meetingRetention);
}
