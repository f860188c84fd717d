// The meeting side of the application state: what the recorder is built
// from, and its places in the meeting services the start and stop use.
#include "App/AppMeetingServices.h"
#include "App/AppState.h"
#include "App/Base/AppPaths.h"
#include "App/Settings/AppSettings.h"
#include "App/WindowPresenter.h"
#include "Audio/AudioServer.h"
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
#include "Meetings/Calendar/CalendarEventSource.h"
#include "Meetings/Calendar/CalendarReminder.h"
#include "Meetings/Calendar/MeetingCalendar.h"
#include "Meetings/Cloud/MeetingCloudTranscription.h"
#include "Meetings/Detection/MeetingDetector.h"
#include "Meetings/EchoFilter.h"
#include "Meetings/MeetingAskRuns.h"
#include "Meetings/MeetingPostProcessingChain.h"
#include "Meetings/MeetingRecorder.h"
#include "Meetings/MeetingRecorderControl.h"
#include "Meetings/MeetingRetention.h"
#include "Meetings/MeetingTranscriber.h"
#include "Meetings/MeetingTranscriptJobs.h"
#include "Meetings/MeetingTranscriptRuns.h"
#include "Meetings/Speakers/LocalSpeakerDiarizer.h"
#include "Meetings/Speakers/SpeakerLabelProcessor.h"
#include "Meetings/SpeechDetectorCache.h"
#include "Meetings/VadSpeechDetector.h"
#include "Networking/HTTP.h"
#include "Platform/Audio/WebRtcVoiceActivity.h"
#include "Platform/Calendar/EdsCalendarSource.h"
#include "Platform/Desktop/LiveCallScan.h"
#include "Support/Clock/ContinuousClock.h"
#include "Support/Clock/Uptime.h"
#include "Text/DictionaryStore.h"
#include "Transcription/ElevenLabsSTT.h"
#include "Transcription/LocalModelStore.h"
#include "Transcription/WhisperEngine.h"
#include "UI/Recorder/ToastCenter.h"

#include <QPointer>
#include <QProcessEnvironment>

namespace {

// The recorder as the state's start, stop and shortcut see it.
class RecorderSeam final : public MeetingRecording
{
public:
    // `recorder` outlives every call made through this object.
    explicit RecorderSeam(MeetingRecorder &recorder)
        : m_recorder(recorder)
    {}

    // Translates kind by kind into the interface's own enum. The return after the switch answers
    // idle for a value that matches no case, so a kind added to the recorder needs a case here
    // too, or it would read as idle.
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
    // The recorder's task is handed on without being awaited, so the caller decides whether to
    // wait for it or let it run.
    QCoro::Task<> start() override { return m_recorder.start(); }
    QCoro::Task<> stop() override { return m_recorder.stop(); }
    void recoverInterruptedMeetings() override { m_recorder.recoverInterruptedMeetings(); }
    void abortForTermination() override { m_recorder.abortForTermination(); }

private:
    // Only a reference: the state's m_meetingRecorder owns the recorder.
    MeetingRecorder &m_recorder;
};

// Unlike the recorder's adapter, this one shares ownership of what it wraps, so the retention
// object lives at least as long as the adapter.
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

// The segmentation of live meeting transcription, in samples at 16 kHz.
constexpr UtteranceSegmenter::Config liveSegmentation{
    .maxSamples = 224000,
    .minSamples = 6400,
    .preRollSamples = 4000,
    .partialEverySamples = 16000,
    .cutSearchSamples = 32000,
};

// The voice detector over the model-free engine; fails when the engine
// cannot make a classifier.
std::shared_ptr<SpeechDetecting> loadVoiceDetector()
{
    auto manager = std::make_shared<WebRtcVoiceActivity>();
    // Tried once here with the result dropped, so an engine that cannot serve fails the load
    // itself, before a detector is built around it.
    manager->makeClassifier();
    return std::make_shared<VadSpeechDetector>(std::move(manager));
}

// Forwards to the detector by reference; the state's m_meetingDetector owns it, so it must still
// stand whenever a call comes through here.
class DetectorSeam final : public MeetingDetecting
{
public:
    explicit DetectorSeam(MeetingDetector &detector)
        : m_detector(detector)
    {}
    void start() override { m_detector.start(); }
    void stop() override { m_detector.stop(); }
    // What is passed on is a function rather than a time, so the detector can ask for the latest
    // reminder at the moment it needs it.
    void setRecentReminder(std::function<std::optional<QDateTime>()> recentReminder) override
    {
        m_detector.setRecentReminder(std::move(recentReminder));
    }

private:
    MeetingDetector &m_detector;
};

class CalendarSeam final : public MeetingCalendaring
{
public:
    explicit CalendarSeam(MeetingCalendar &calendar)
        : m_calendar(calendar)
    {}
    void start() override { m_calendar.start(); }
    void stop() override { m_calendar.stop(); }

private:
    MeetingCalendar &m_calendar;
};

class ReminderSeam final : public CalendarReminding
{
public:
    explicit ReminderSeam(CalendarReminder &reminder)
        : m_reminder(reminder)
    {}
    void start() override { m_reminder.start(); }
    void stop() override { m_reminder.stop(); }
    std::optional<QDateTime> lastReminderAt() const override { return m_reminder.lastReminderAt(); }

private:
    CalendarReminder &m_reminder;
};

// One clock for the calendar, the detector and the reminder. It is in UTC, so the times they
// compare do not depend on the local time zone.
QDateTime currentDate()
{
    return QDateTime::currentDateTimeUtc();
}

// Returns the task without awaiting it, so this is an ordinary function that gives the calendar,
// the detector and the reminder the same way to wait.
QCoro::Task<void> sleepFor(std::chrono::milliseconds interval)
{
    return continuousSleep(interval);
}

} // namespace

// Needs m_modelStore to exist already, because its download callback is set at the end. The status
// loads through the cache that the transcribers later ask, so a prewarm and a meeting work with
// the same cache.
void AppState::buildSpeechDetector()
{
    m_speechDetectorCache = std::make_shared<SpeechDetectorCache>(&loadVoiceDetector);
    // The loader below captures this copy instead of the state, which keeps the cache alive for as
    // long as the loader exists.
    const std::shared_ptr<SpeechDetectorCache> cache = m_speechDetectorCache;
    m_speechDetectorStatus = std::make_unique<SpeechDetectorStatus>(
        [cache]() -> QCoro::Task<void> {
            // The detector that comes back is dropped: the status only needs to know that loading
            // ended, and a failure leaves through the co_await as an exception.
            auto loading = cache->detector();
            co_await loading;
        },
        m_overrides.pinnedSpeechDetectorStatus);
    // A finished model download readies the voice detector too.
    SpeechDetectorStatus *status = m_speechDetectorStatus.get();
    // Captures a raw pointer, so the status has to stand for as long as the model store can report
    // a finished download.
    m_modelStore->onDownloaded = [status] {
        // A QCoro task starts running when it is called and goes on after its Task object is gone,
        // so the prewarm proceeds although nothing awaits it.
        auto prewarming = status->prewarm();
        Q_UNUSED(prewarming);
    };
}

void AppState::buildMeetingAI()
{
    // The transcript corrector, the summarizer and both askers are built from this one chat, and
    // so from the one HTTP session made here.
    const MeetingChat chat(std::make_shared<HttpSession>(HTTP::meetingLLMSession()));
    // The lambda below reads the setting through this pointer each time it is called, so a changed
    // switch is seen without rebuilding the processor.
    AppSettings *settings = &m_settings;
    // A chain may still run while the state goes; the dictionary goes with it.
    const QPointer<DictionaryStore> dictionary(m_dictionary.get());
    // The vocabulary is fetched on each call as well, and comes back as an empty list once the
    // dictionary has gone, so a correction that is still running finds no dangling pointer.
    m_meetingCorrection = std::make_shared<MeetingCorrectionProcessor>(
        m_database, std::make_shared<MeetingTranscriptCorrector>(chat, m_meetingRoute),
        [settings] { return settings->meetingsAICorrection(); },
        [dictionary] { return dictionary ? dictionary->data().vocabulary : QStringList(); });
    m_meetingNotes = std::make_shared<MeetingNotesProcessor>(
        m_database, std::make_shared<MeetingSummarizer>(chat, m_meetingRoute));
    // The lambda holds its own shared pointer to the notes processor, so a regeneration starts
    // without reaching back into the state.
    m_meetingNotesRuns = std::make_unique<MeetingNotesRuns>(
        [notes = m_meetingNotes](QUuid id, std::optional<QString> templateID) {
            return notes->regenerate(id, std::move(templateID));
        });
    m_meetingAsker = std::make_shared<MeetingAsker>(m_database, chat, m_meetingRoute);
    m_libraryAsker =
        std::make_shared<LibraryAsker>(m_database, m_searchIndex, chat, m_meetingRoute);
    // Has to come after both askers are made: the ask runs copy these shared pointers, and before
    // this point the copies would be null.
    buildMeetingRuns();
}

// The desktop's calendar, or the events an isolated run fixed. A test host
// never reads the user's calendar.
void AppState::buildMeetingCalendar()
{
    std::unique_ptr<CalendarEventSource> source;
    // Fixed events win over the other two cases, even in a design preview. The test is whether the
    // optional holds a list, so an empty list still counts as given.
    if (m_overrides.calendarEvents)
        source = std::make_unique<FixedCalendarSource>(*m_overrides.calendarEvents);
    else if (m_isDesignPreview ||
             QProcessEnvironment::systemEnvironment().contains(QStringLiteral("VELMORA_TEST_HOST")))
        source = std::make_unique<FixedCalendarSource>(QList<CalendarEvent>{});
    else
        source = std::make_unique<EdsCalendarSource>();
    AppSettings *settings = &m_settings;
    // The calendar owns the source from here on. Its switch, its clock and its sleep are handed in
    // as functions, so the setting is read when the calendar asks and not when it is built.
    m_meetingCalendar = std::make_unique<MeetingCalendar>(
        std::move(source), [settings] { return settings->meetingsCalendar(); }, currentDate,
        sleepFor);
}

// The call detector and the calendar reminder, each reading the other's
// last offer so that they never speak over each other.
void AppState::buildMeetingDetection()
{
    // Expects the recorder, the calendar, the toasts, the window presenter and the audio server to
    // exist, since pointers or references to them are taken here and kept by the detector and the
    // reminder.
    AppSettings *settings = &m_settings;
    MeetingCalendar *calendar = m_meetingCalendar.get();
    WindowPresenter *presenter = m_windowPresenter.get();
    const auto openMeetings = [presenter] { presenter->openMain(MainSection::spotkania); };
    // One control serves both the detector and the reminder, so the two judge the state of the
    // recorder through the same object.
    m_recorderControl = std::make_unique<LiveMeetingRecorderControl>(*m_meetingRecorder);

    MeetingDetector::Collaborators detection;
    detection.recorder = m_recorderControl.get();
    detection.toasts = m_toasts.get();
    detection.isEnabled = [settings] { return settings->meetingsAutoDetect(); };
    detection.openMeetings = openMeetings;
    detection.scan = MeetingDetector::liveScan(
        LiveCallScan::system(m_audioServer->processes(), m_accessibilityWorker));
    detection.clock = &systemUptime;
    detection.currentEvent = [calendar] { return calendar->currentEvent(currentDate()); };
    detection.now = currentDate;
    detection.sleep = sleepFor;
    detection.isRunning = LiveCallScan::isRunning;
    m_meetingDetector = std::make_unique<MeetingDetector>(
        std::move(detection), DetectionTracker(5, 45), std::chrono::seconds(15));

    // Available only now that the detector is made; the reminder reads the detector's last offer
    // through it. The opposite link cannot be made here, as the reminder does not exist yet, and
    // follows in linkDetectorToReminder.
    MeetingDetector *detector = m_meetingDetector.get();
    CalendarReminder::Collaborators reminding;
    reminding.recorder = m_recorderControl.get();
    reminding.toasts = m_toasts.get();
    // Two conditions guard the events: the calendar setting is on and the desktop grants full
    // access. If either is missing, the reminder gets an empty list and upcoming() is not called.
    reminding.events = [settings, calendar] {
        if (!settings->meetingsCalendar() || calendar->access() != CalendarAccess::fullAccess)
            return QList<CalendarEvent>{};
        return calendar->upcoming();
    };
    // The reminder has a switch of its own beside the calendar's. With the reminder on and the
    // calendar off it counts as enabled, but the events function above gives it nothing to remind
    // of.
    reminding.isEnabled = [settings] { return settings->meetingsCalendarReminder(); };
    reminding.minutesBefore = [settings] { return settings->meetingsCalendarReminderMinutes(); };
    reminding.lastDetectorOffer = [detector] { return detector->lastOfferAt(); };
    reminding.openMeetings = openMeetings;
    reminding.now = currentDate;
    reminding.sleep = sleepFor;
    m_calendarReminder = std::make_unique<CalendarReminder>(std::move(reminding));

    // An adapter fills only an empty place, so a service handed in from outside stays. The real
    // calendar, detector and reminder are built either way, but nothing starts them through
    // m_meetings then.
    if (!m_meetings.calendar)
        m_meetings.calendar = std::make_shared<CalendarSeam>(*m_meetingCalendar);
    if (!m_meetings.detector)
        m_meetings.detector = std::make_shared<DetectorSeam>(*m_meetingDetector);
    if (!m_meetings.reminder)
        m_meetings.reminder = std::make_shared<ReminderSeam>(*m_calendarReminder);
}

// The question and transcript jobs the meeting views start. The design
// preview asks nothing of the relay.
void AppState::buildMeetingRuns()
{
    // The lambdas below capture these copies and the preview flag instead of the state, so a
    // question depends only on its asker.
    const std::shared_ptr<MeetingAsker> asker = m_meetingAsker;
    const std::shared_ptr<LibraryAsker> libraryAsker = m_libraryAsker;
    const bool preview = m_isDesignPreview;
    m_meetingAskRuns = std::make_unique<MeetingAskRuns>(
        [asker, preview](QUuid meetingID, QString question) -> QCoro::Task<void> {
            // In the preview the task finishes at once and the asker is never called.
            if (preview)
                co_return;
            auto asking = asker->ask(meetingID, std::move(question));
            co_await asking;
        },
        [libraryAsker, preview](QString question) -> QCoro::Task<std::optional<LibraryAnswer>> {
            // The preview gives no answer at all, which the caller can tell from an answer that is
            // merely empty.
            if (preview)
                co_return std::nullopt;
            auto asking = libraryAsker->ask(std::move(question));
            co_return co_await asking;
        });
}

void AppState::buildTranscriptRuns()
{
    // Both members must be set before this runs: a weak pointer taken from an empty shared pointer
    // never locks, and every cloud job would then report false. Being weak, the pointers let the
    // two steps go with the state even while the jobs are still held.
    const std::weak_ptr<MeetingCloudTranscription> cloud = m_cloudTranscription;
    const std::weak_ptr<SpeakerLabelProcessor> speakers = m_speakerLabels;
    auto jobs = std::make_shared<const MeetingTranscriptJobs>(
        m_database,
        [cloud](QUuid meetingID) -> QCoro::Task<bool> {
            // The locked pointer stays in the coroutine until the run ends, so the step cannot
            // vanish halfway. A step that has already gone is reported as false.
            const auto step = cloud.lock();
            if (!step)
                co_return false;
            auto running = step->run(meetingID);
            co_return co_await running;
        },
        [speakers](QUuid meetingID) -> QCoro::Task<void> {
            // Without the speaker step this job simply ends, with no error, and the transcript
            // goes on without new labels.
            if (const auto step = speakers.lock()) {
                auto labelling = step->process(meetingID);
                co_await labelling;
            }
        },
        m_meetingCorrection, m_meetingNotes);
    // The lambda shares ownership of the jobs, which therefore live as long as the runs that start
    // them.
    m_meetingTranscriptRuns = std::make_unique<MeetingTranscriptRuns>(
        [jobs](QUuid meetingID, MeetingTranscriptRuns::Kind kind) -> QCoro::Task<void> {
            // Each kind awaits its job to the end, so the run counts as under way until the job
            // has finished, and an exception from the job reaches the runs.
            switch (kind) {
            case MeetingTranscriptRuns::Kind::cloud: {
                auto job = jobs->cloud(meetingID);
                co_await job;
                break;
            }
            case MeetingTranscriptRuns::Kind::aiFix: {
                auto job = jobs->aiFix(meetingID);
                co_await job;
                break;
            }
            case MeetingTranscriptRuns::Kind::restore: {
                auto job = jobs->restore(meetingID);
                co_await job;
                break;
            }
            }
        });
}

// Builds the meeting side in the order its parts need each other: voice detector, AI steps,
// retention, cloud and speaker steps, transcript runs, calendar, recorder, detection. Many parts
// copy or point to members made before them, so moving a step up would hand on a null pointer.
void AppState::buildMeetings()
{
    buildSpeechDetector();
    buildMeetingAI();
    // The settings outlive the state; a chain may still run while it goes.
    AppSettings *settings = &m_settings;
    // The retention period is passed as a function, so the setting is looked up when the retention
    // asks and not fixed at construction.
    m_meetingRetention = std::make_shared<MeetingRetention>(
        m_database, [settings] { return settings->meetingAudioRetention(); },
        [](QUuid id) { return AppPaths::meetingFolder(id); },
        [] { return QDateTime::currentDateTimeUtc(); });

    // The cloud step, the speaker labels and the recorder all get this one lookup, so they agree
    // on where the audio of a track lies.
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
    cloud.markEchoes = &EchoFilter::mark;
    m_cloudTranscription = std::make_shared<MeetingCloudTranscription>(std::move(cloud));
    m_diarizer = std::make_shared<LocalSpeakerDiarizer>();
    // Availability is asked once, here, and handed over as a plain value; the lookup of the track
    // is a function and is asked again for each one.
    m_speakerLabels = std::make_shared<SpeakerLabelProcessor>(m_database, m_diarizer, trackURL,
                                                              LocalSpeakerDiarizer::isAvailable());
    buildTranscriptRuns();

    // Comes before the recorder because the recorder's environment takes a pointer to the calendar
    // below.
    buildMeetingCalendar();
    auto server = m_audioServer;
    auto processes = server->processes();
    MeetingEnvironment environment;
    // A factory and not a finished source: each call makes a new capture with the voice processing
    // setting as it stands at that moment.
    environment.makeMic = [settings, server]() -> std::unique_ptr<MeetingAudioSource> {
        return std::make_unique<MeetingMicCapture>(server, settings->meetingsVoiceProcessing());
    };
    environment.makeSystem = [server]() -> std::unique_ptr<MeetingAudioSource> {
        return std::make_unique<SystemAudioTap>(server);
    };
    const std::shared_ptr<SpeechDetectorCache> cache = m_speechDetectorCache;
    const std::shared_ptr<WhisperEngine> engine = m_engine;
    // Each call makes a transcriber for one meeting, with the language and save function of that
    // meeting. The speech engine and the detector cache are shared between them, so neither is
    // loaded again for the next meeting.
    environment.makeTranscriber = [cache, engine](QUuid meetingID, std::optional<QString> language,
                                                  MeetingTranscribing::Save save) {
        // Both tracks share the cache's one detector.
        auto detectorFactory = [cache](MeetingTrack) { return cache->detector(); };
        return std::make_shared<MeetingTranscriber>(meetingID, std::move(language), engine,
                                                    std::move(detectorFactory), std::move(save),
                                                    liveSegmentation);
    };
    environment.database = m_database;
    environment.trackURL = trackURL;
    environment.expectingSystemAudio = [processes] { return processes->anyOtherProcessPlaying(); };
    environment.language = [settings] { return settings->transcriptionLanguage(); };
    // The one callback in this environment that goes through the state itself; the state must
    // therefore stand whenever the recorder calls it.
    environment.setMuteSuppressed = [this](bool suppressed) {
        m_systemMute->setSuppressed(suppressed);
    };
    // Needs all five steps built, and has to happen before the environment is moved into the
    // recorder. They are passed in the order cloud, speaker labels, correction, notes, retention.
    MeetingPostProcessingChain::assign(environment,
                                       {m_cloudTranscription, m_speakerLabels, m_meetingCorrection,
                                        m_meetingNotes, m_meetingRetention});
    environment.outputUsesBuiltInSpeakers = [processes] {
        return processes->defaultOutputIsBuiltInSpeakers();
    };
    // Asked anew on each call, so a model downloaded during the session counts without a restart.
    environment.speechModelReady = [] { return WhisperEngine::isDownloaded(); };
    MeetingCalendar *calendar = m_meetingCalendar.get();
    environment.currentEvent = [calendar] { return calendar->currentEvent(currentDate()); };
    // The environment is moved away here; a field set after this line would not reach the
    // recorder.
    m_meetingRecorder = std::make_unique<MeetingRecorder>(std::move(environment));

    // The start, the stop and the shortcut reach them through the meeting
    // services, unless an isolated run handed in its own.
    if (!m_meetings.recorder)
        m_meetings.recorder = std::make_shared<RecorderSeam>(*m_meetingRecorder);
    if (!m_meetings.retention)
        m_meetings.retention = std::make_shared<RetentionSeam>(m_meetingRetention);
    // Comes last because it dereferences both m_meetingRecorder and m_meetingCalendar.
    buildMeetingDetection();
}
