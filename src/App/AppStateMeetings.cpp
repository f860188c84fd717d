// The meeting side of the application state: what the recorder is built
// from, and its recovery, sweep and quit.
#include "App/AppPaths.h"
#include "App/AppSettings.h"
#include "App/AppState.h"
#include "Audio/SystemMute.h"
#include "Meetings/Audio/MeetingMicCapture.h"
#include "Meetings/Audio/SystemAudioTap.h"
#include "Meetings/MeetingRecorder.h"
#include "Meetings/MeetingRetention.h"
#include "Platform/Audio/AudioServer.h"
#include "Transcription/WhisperEngine.h"

void AppState::buildMeetings()
{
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
    // Later steps join these lists at their places: cloud re-transcription,
    // speaker labels, correction and notes before the retention step.
    environment.postProcessors = {m_meetingRetention};
    environment.resumeProcessors = {m_meetingRetention};
    environment.outputUsesBuiltInSpeakers = [processes] {
        return processes->defaultOutputIsBuiltInSpeakers();
    };
    environment.speechModelReady = [] { return WhisperEngine::isDownloaded(); };
    environment.currentEvent = [] { return std::optional<CalendarEvent>(); };
    m_meetingRecorder = std::make_unique<MeetingRecorder>(std::move(environment));
}

void AppState::startMeetingServices()
{
    m_meetingRecorder->recoverInterruptedMeetings();
    auto sweep = [](std::shared_ptr<MeetingRetention> retention) -> QCoro::Task<> {
        auto sweeping = retention->sweep();
        co_await sweeping;
    }(m_meetingRetention);
    Q_UNUSED(sweep);
}
