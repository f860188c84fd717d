// The meeting side of the application state: what the recorder is built
// from, and its places in the meeting services the start and stop use.
#include "App/AppMeetingServices.h"
#include "App/AppPaths.h"
#include "App/AppSettings.h"
#include "App/AppState.h"
#include "Audio/SystemMute.h"
#include "Meetings/AI/LibraryAsker.h"
#include "Meetings/AI/MeetingAsker.h"
#include "Meetings/AI/MeetingCorrectionProcessor.h"
#include "Meetings/AI/MeetingNotesProcessor.h"
#include "Meetings/AI/MeetingNotesRuns.h"
#include "Meetings/AI/MeetingSummarizer.h"
#include "Meetings/AI/MeetingTranscriptCorrector.h"
#include "Meetings/Audio/MeetingMicCapture.h"
#include "Meetings/Audio/SystemAudioTap.h"
#include "Meetings/MeetingRecorder.h"
#include "Meetings/MeetingResumeStep.h"
#include "Meetings/MeetingRetention.h"
#include "Networking/HTTP.h"
#include "Platform/Audio/AudioServer.h"
#include "Text/DictionaryStore.h"

#include "Transcription/WhisperEngine.h"
#include <QPointer>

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

void AppState::buildMeetingAI()
{
    const MeetingChat chat(std::make_shared<HttpSession>(HTTP::meetingLLMSession()));
    AppSettings *settings = &m_settings;
    // A chain may still run while the state goes; the dictionary goes with it.
    const QPointer<DictionaryStore> dictionary(m_dictionary.get());
    m_meetingCorrection = std::make_shared<MeetingCorrectionProcessor>(
        m_database, std::make_shared<MeetingTranscriptCorrector>(chat, m_meetingRoute),
        [settings] { return settings->meetingsAICorrection(); },
        [dictionary] { return dictionary ? dictionary->data().vocabulary : QStringList(); });
    m_meetingNotes = std::make_shared<MeetingNotesProcessor>(
        m_database, std::make_shared<MeetingSummarizer>(chat, m_meetingRoute));
    m_meetingNotesRuns = std::make_unique<MeetingNotesRuns>(
        [notes = m_meetingNotes](QUuid id, std::optional<QString> templateID) {
            return notes->regenerate(id, std::move(templateID));
        });
    m_meetingAsker = std::make_shared<MeetingAsker>(m_database, chat, m_meetingRoute);
    m_libraryAsker =
        std::make_shared<LibraryAsker>(m_database, m_searchIndex, chat, m_meetingRoute);
}

void AppState::buildMeetings()
{
    buildMeetingAI();
    // The settings outlive the state; a chain may still run while it goes.
    AppSettings *settings = &m_settings;
    m_meetingRetention = std::make_shared<MeetingRetention>(
        m_database, [settings] { return settings->meetingAudioRetention(); },
        [](QUuid id) { return AppPaths::meetingFolder(id); },
        [] { return QDateTime::currentDateTimeUtc(); });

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
    environment.trackURL = [](QUuid id, MeetingTrack track) {
        return AppPaths::meetingTrackURL(id, track);
    };
    environment.expectingSystemAudio = [processes] { return processes->anyOtherProcessPlaying(); };
    environment.language = [settings] { return settings->transcriptionLanguage(); };
    environment.setMuteSuppressed = [this](bool suppressed) {
        m_systemMute->setSuppressed(suppressed);
    };
    // Cloud re-transcription and speaker labels join the chain before the
    // correction. A resumed meeting gets only the steps it has not done.
    environment.postProcessors = {m_meetingCorrection, m_meetingNotes, m_meetingRetention};
    environment.resumeProcessors = {
        std::make_shared<MeetingResumeStep>(
            m_database, [](const MeetingRecord &m) { return m.transcriptAIModel.has_value(); },
            m_meetingCorrection),
        std::make_shared<MeetingResumeStep>(
            m_database, [](const MeetingRecord &m) { return m.summary.has_value(); },
            m_meetingNotes),
        m_meetingRetention};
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
