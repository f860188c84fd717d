#pragma once

#include "App/AppMeetingServices.h"
#include "App/AppStateOverrides.h"
#include "App/Debug/DebugCommand.h"
#include "Dictation/DictationController.h"
#include "Dictation/DictationEnvironment.h"
#include "Hotkeys/DictationCommand.h"
#include "Hotkeys/GlobalChords.h"
#include "Hotkeys/GlobalShortcut.h"
#include "Hotkeys/HotkeyTap.h"
#include "Hotkeys/PressedKey.h"
#include "Learning/EditWatcher.h"
#include "Meetings/AI/MeetingChat.h"
#include "Platform/Desktop/WakeObserving.h"
#include "Platform/Session/SessionOffer.h"
#include "Platform/Session/SessionWays.h"
#include "UI/Main/Settings/SessionWaysRow.h"
#include "UI/Recorder/ToastCenter.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <mutex>

class AccessibilityWatcher;
class AccountStore;
class AppSettings;
class AppUpdater;
class AudioCapture;
class AudioDevices;
class AudioServer;
class Database;
class DictionaryStore;
class ElevenLabsSTT;
class Enhancer;
class FileTranscriptionQueue;
class GlobalShortcut;
class HeldModifierRelease;
class HistoryActions;
class HotkeyController;
class HttpSession;
class LearningStore;
class AtspiWorker;
class X11FrontApplication;
class AtspiFrontApplication;
class AtspiWindowFocus;
class SwayFrontProgram;
class KeySynth;
class KeyboardLayout;
class KeyboardLayoutSource;
class KeyEventPosting;
class KeyboardState;
class KeyStore;
class LaunchAtLogin;
class LevelMeter;
class LivePreview;
class LocalModelStore;
class LocalSpeakerDiarizer;
class ManualCorrection;
class SelectionReader;
class LibraryAsker;
class MeetingAskRuns;
class MeetingAsker;
class MeetingCloudTranscription;
class MeetingCorrectionProcessor;
class MeetingNotesProcessor;
class MeetingNotesRuns;
class CalendarReminder;
class MeetingCalendar;
class MeetingDetector;
class MeetingRecorder;
class MeetingTranscriptRuns;
class MeetingRecorderControl;
class MeetingRetention;
class MeetingSearchIndex;
class NoteActions;
class OldAppDetector;
class OpenRouterModels;
class Pasteboard;
class Permissions;
class RecorderAppControls;
class RecorderCoordinator;
class RecorderModel;
class RecorderPanelController;
class Sounds;
class SpeakerLabelProcessor;
class StatsTicker;
class SystemMute;
class TextOutput;
class SelfLearning;
class WindowFocus;
class WhisperEngine;
class SpeechDetectorCache;
class WindowPresenter;
class XkbLayoutChanges;

// The root of the running application: it owns every long-lived object,
// builds them once in a fixed order (construction starts nothing), starts
// their services once when launching has finished and stops them in a fixed
// order at every ending. Main thread only; the snapshots alone are read
// from other threads.
class AppState : public QObject
{
    Q_OBJECT
public:
    // Settings snapshots that work off the main thread reads, each behind
    // its own lock.
    template<typename T>
    class Snapshot
    {
    public:
        explicit Snapshot(T value)
            : m_value(std::move(value))
        {}
        T get() const
        {
            std::lock_guard lock(m_lock);
            return m_value;
        }
        void set(T value)
        {
            std::lock_guard lock(m_lock);
            m_value = std::move(value);
        }

    private:
        mutable std::mutex m_lock;
        T m_value;
    };
    struct Snapshots
    {
        Snapshot<QString> aiModel{QString()};
        Snapshot<bool> aiVelmora{true};
        Snapshot<bool> sttVelmora{true};
    };

    // `settings` must outlive the state.
    explicit AppState(AppSettings &settings, AppStateOverrides overrides = {},
                      QObject *parent = nullptr);
    ~AppState() override;

    // Once, when launching has finished; never in the design preview.
    void startServices();
    // At every ending; safe in every kind of run, also before a start.
    void stopServices();
    bool servicesStarted() const { return m_servicesStarted; }
    bool isDesignPreview() const { return m_isDesignPreview; }
    bool storeIsFallback() const { return m_storeIsFallback; }
    // False when the store could not be opened and memory serves instead.
    bool persistsHistory() const { return !m_storeIsFallback; }
    // The keychain accounts read ahead at start, in this order.
    static QStringList preloadedAccounts();

    const std::optional<DebugCommand> &debugCommand() const { return m_debugCommand; }
    void setDebugCommand(std::optional<DebugCommand> command);

    // A velmora:// link handed to the application.
    void handleDeepLink(const QUrl &url);
    // Files handed to the application: queued until the services run, then
    // given to the file page's queue.
    void openFiles(const QList<QUrl> &urls);
    const QList<QUrl> &pendingOpenURLs() const { return m_pendingOpenURLs; }

    // The meeting shortcut: starts or stops a meeting recording.
    void toggleMeetingRecording();
    // The voice-note shortcut: starts a note take, stops a running take, or
    // says why it cannot while a take is being processed.
    void toggleVoiceNote();
    static void toggleVoiceNote(RecorderCoordinator &coordinator, ToastPresenting &toasts);
    // A take in any phase but idle, a meeting recording, finishing or starting.
    bool isRecordingAnything() const;
    // Relaunches for a new interface language unless something records.
    void relaunchForLanguage();
    // The banner's "Uruchom ponownie": the same, for a permission the
    // desktop gives to new processes only.
    void relaunchForPermission();

    // The learning engine's style distillation: the utility enhancer's
    // rewrite of `text`, only while AI is on.
    static QCoro::Task<std::optional<QString>>
    distill(const AppSettings &settings, TextEnhancing &enhancer, QString prompt, QString text);
    QCoro::Task<std::optional<QString>> distill(QString prompt, QString text);
    // The route of every meeting AI task and library question: the relay only.
    const MeetingChat::RouteProvider &meetingRoute() const { return m_meetingRoute; }

    AppSettings &settings() const { return m_settings; }
    // The chords of the meeting, fix-selection and voice-note shortcuts
    // (Ctrl+Alt+Super with M, P and N): what is registered and every text
    // that names them.
    const GlobalChords &chords() const { return m_chords; }
    const Snapshots &snapshots() const { return *m_snapshots; }
    StatsTicker &stats() const { return *m_stats; }
    StatsTicker &notesTicker() const { return *m_notesTicker; }
    AudioDevices &audioDevices() const { return *m_devices; }
    KeyStore &keyStore() const { return *m_keyStore; }
    AccountStore &account() const { return *m_accountStore; }
    OpenRouterModels &openRouterModels() const { return *m_openRouterModels; }
    Enhancer &enhancer() const { return *m_enhancer; }
    Enhancer &utilityEnhancer() const { return *m_utilityEnhancer; }
    DictionaryStore &dictionary() const { return *m_dictionary; }
    Database &database() const { return *m_database; }
    // The store for what outlives a view (a draft's last save).
    const std::shared_ptr<Database> &sharedDatabase() const { return m_database; }
    MeetingSearchIndex &searchIndex() const { return *m_searchIndex; }
    const AppMeetingServices &meetings() const { return m_meetings; }
    TextOutput &output() const { return *m_output; }
    MeetingRecorder &meetingRecorder() const { return *m_meetingRecorder; }
    SpeechDetectorStatus &speechDetectorStatus() const { return *m_speechDetectorStatus; }
    // The notes regenerations the meeting views start.
    MeetingNotesRuns &meetingNotesRuns() const { return *m_meetingNotesRuns; }
    // Answers the questions about one meeting.
    const std::shared_ptr<MeetingAsker> &meetingAsker() const { return m_meetingAsker; }
    // Answers the questions across all meetings and notes.
    const std::shared_ptr<LibraryAsker> &libraryAsker() const { return m_libraryAsker; }
    // The questions the meeting views ask, one per meeting at a time.
    MeetingAskRuns &meetingAskRuns() const { return *m_meetingAskRuns; }
    // Re-transcription, AI correction and restore of one meeting's transcript.
    MeetingTranscriptRuns &meetingTranscriptRuns() const { return *m_meetingTranscriptRuns; }
    MeetingCalendar &meetingCalendar() const { return *m_meetingCalendar; }
    MeetingDetector &meetingDetector() const { return *m_meetingDetector; }
    CalendarReminder &calendarReminder() const { return *m_calendarReminder; }
    RecorderModel &recorderModel() const { return *m_recorderModel; }
    RecorderPanelController &recorderPanel() const { return *m_recorderPanel; }
    ToastCenter &toasts() const { return *m_toasts; }
    ManualCorrection &manualCorrection() const { return *m_manualCorrection; }
    AccessibilityWatcher &accessibility() const { return *m_accessibility; }
    Permissions &permissions() const { return *m_permissions; }
    LaunchAtLogin &launchAtLogin() const { return *m_launchAtLogin; }
    WindowPresenter &windowPresenter() const { return *m_windowPresenter; }
    OldAppDetector &oldAppDetector() const { return *m_oldAppDetector; }
    AppUpdater &updater() const { return *m_updater; }
    HotkeyTap &hotkeyTap() const { return *m_tap; }
    // Installs the tap of the dictation shortcut unless it runs.
    void ensureHotkeyTap();
    // A command of another process (`velmora --dictation …`, D-Bus), as the
    // shortcut's events, or a chord's action. Main thread.
    void runDictationCommand(DictationCommand command);
    // What the session offered at start and the ways chosen from it.
    const SessionOffer &sessionOffer() const { return m_sessionOffer; }
    const SessionWays &sessionWays() const { return m_ways; }
    // The desktop bind the user makes where the session reports no shortcut;
    // none where the program watches or is told the shortcut itself.
    const ShortcutBinding *shortcutBinding() const { return m_shortcutBinding.get(); }
    // The same, as the settings and the onboarding say it.
    SessionWaysInfo sessionWaysInfo() const;
    const HotkeyRelay &hotkeyRelay() const { return m_relay; }
    DictationController &dictation() const { return *m_dictation; }
    HotkeyController &hotkeyController() const { return *m_hotkeys; }
    RecorderAppControls &recorderControls() const { return *m_recorderControls; }
    HistoryActions &historyActions() const { return *m_historyActions; }
    FileTranscriptionQueue &fileQueue() const { return *m_fileQueue; }
    FileTranscriptionQueue &noteImportQueue() const { return *m_noteImportQueue; }
    // Titles, rewrites, restores, deletion and retries of notes.
    NoteActions &noteActions() const { return *m_noteActions; }
    const GlobalShortcut *meetingShortcut() const { return m_meetingShortcut.get(); }
    const GlobalShortcut *correctionShortcut() const { return m_correctionShortcut.get(); }
    LocalModelStore &modelStore() const { return *m_modelStore; }
    // The on-device speech engine every local transcription shares.
    const std::shared_ptr<WhisperEngine> &localEngine() const { return m_engine; }
    // Dictation's speech to text: the engine router, or the isolated run's own.
    const std::shared_ptr<TranscriptionRouting> &router() const { return m_router; }
    // The cloud speech service; also checks an own key (verify()).
    ElevenLabsSTT &elevenLabs() const { return *m_elevenLabs; }
    // The learning engine and the store of what it learned.
    SelfLearning &selfLearning() const { return *m_learning; }
    LearningStore &learningStore() const { return *m_learningStore; }
    // Watches a pasted text for the user's edits, which feed the learning engine.
    EditWatcher &pasteWatcher() const { return *m_pasteWatcher; }
    // What the paste watcher sees of the desktop, for a watcher of one's own.
    EditWatcher::Environment watcherEnvironment() const;
    // The program in front, as the session tells it.
    std::function<std::optional<FrontApp>()> frontApplication() const;
    // The system clipboard text delivery writes to; its change count also
    // moves when another application copies.
    Pasteboard &pasteboard() const { return *m_pasteboard; }
    // Meetings: the on-device speaker separation, the speaker labelling step
    // and the voice detector both tracks share.
    const std::shared_ptr<LocalSpeakerDiarizer> &diarizer() const { return m_diarizer; }
    const std::shared_ptr<SpeakerLabelProcessor> &speakerLabels() const { return m_speakerLabels; }
    const std::shared_ptr<SpeechDetectorCache> &speechDetectorCache() const
    {
        return m_speechDetectorCache;
    }
    // The sound server of the meeting tracks and the system-audio check.
    const std::shared_ptr<AudioServer> &audioServer() const { return m_audioServer; }
    // The calendar events an isolated run fixed, if any.
    const std::optional<QList<CalendarEvent>> &calendarEvents() const
    {
        return m_overrides.calendarEvents;
    }
    const GlobalShortcut *noteShortcut() const { return m_noteShortcut.get(); }

Q_SIGNALS:
    void pendingOpenURLsChanged();
    void debugCommandChanged();
    // After every reaction to a change of the observed settings.
    void settingsApplied();

protected:
    // The steps of startServices(), in their order (the first, the guard,
    // is startServices() itself). Each is one position of the start.
    virtual void recoverSystemMute();
    virtual void ensureDataFolders();
    virtual void loadDeviceIdentity();
    virtual void recoverInterruptedMeetings();
    virtual void prepareSearchIndex();
    virtual void preloadKeychain();
    virtual void startAccountRefresh();
    virtual void startUpdater();
    virtual void connectTapToTrust();
    virtual void followAudioRoutes();
    virtual void prewarmModels();
    virtual void observeWake();
    virtual void sweepDictationAudio();
    virtual void sweepMeetingAudio();
    virtual void startWindowPresenter();
    virtual void startOldAppDetector();
    virtual void applyShortcuts();
    virtual void startMeetingDetector();
    virtual void startCalendar();
    virtual void linkDetectorToReminder();
    virtual void startCalendarReminder();
    virtual void observeSettings();
    virtual void showStoreFallbackAlert();
    virtual void drainPendingOpenURLs();

    // The steps of stopServices(), in their order.
    virtual void stopMeetingDetector();
    virtual void stopCalendarReminder();
    virtual void stopCalendar();
    virtual void abortMeeting();
    virtual void stopAccountRefresh();
    virtual void restoreSystemOutput();
    virtual void abortTake();
    virtual void flushClipboardRestore();
    virtual void removeHotkeyTap();
    virtual void unregisterShortcuts();
    virtual void stopAccessibilityPolling();
    virtual void removeWakeObservation();

    // Asks the capture engine to prepare the input a take would use now,
    // unless the microphone is not allowed or a take runs.
    void prewarmCapture();
    // The one pass that follows the nine observed settings.
    void applySettings();
    void applyMeetingShortcut();
    void applyCorrectionShortcut();
    void applyNoteShortcut();

private:
    // Neither a design preview nor anything recording.
    bool mayRelaunch() const;
    void buildCapture();
    void buildSpeech();
    void buildCloud();
    void buildStore();
    std::optional<QString> searchIndexPath() const;
    void buildOutput();
    void buildLearning();
    EditWatcher::Environment editWatcherEnvironment();
    // After the edit watcher: it reads over the same accessibility worker.
    void buildManualCorrection();
    void buildShell();
    void buildHotkeyTap();
    void chooseSessionWays();
    // The default dictation key fitting the keyboard layout, read now and
    // at every layout change; a key the user chose stays.
    void followKeyboardLayout();
    // Hands the tap the hotkey in force, unless the user is recording a new one.
    void syncTapHotkey();
    void buildDictation();
    void buildQueues();
    // Meetings: the retention step, the environment and the recorder, and
    // their places in the meeting services (AppStateMeetings.cpp).
    void buildMeetings();
    void removeAbandonedFiles();
    void buildSpeechDetector();
    // The relay client and the correction, notes and question actors that
    // share it (AppStateMeetings.cpp).
    void buildMeetingAI();
    void buildMeetingRuns();
    void buildTranscriptRuns();
    void buildMeetingCalendar();
    void buildMeetingDetection();
    DictationEnvironment makeEnvironment();
    // Whether the on-device engine has its model loaded; safe after the engine is gone.
    std::function<bool()> localModelReady() const;
    void installTap();
    void startShortcutTrigger();
    void runChordCommand(DictationCommand command);
    // Where the chords are registered: beside the session's dictation
    // shortcut where it takes them, else the X server's grabs.
    GlobalHotkeyService &chordService() const;
    void releaseChords();
    void applyShortcut(std::unique_ptr<GlobalShortcut> &field, const GlobalShortcut::Combo &combo,
                       bool enabled, void (AppState::*action)());
    void startCorrection();
    void stopTake(const char *reason);
    void ensureNoteTitle(QUuid id);

    AppSettings &m_settings;
    AppStateOverrides m_overrides;
    const GlobalChords m_chords;
    QList<QUrl> m_pendingOpenURLs;
    std::optional<DebugCommand> m_debugCommand;
    const bool m_isDesignPreview;
    bool m_servicesStarted = false;
    bool m_storeIsFallback = false;
    std::unique_ptr<StatsTicker> m_notesTicker;
    std::unique_ptr<StatsTicker> m_stats;
    std::shared_ptr<Snapshots> m_snapshots;
    // The press of the dictation key or a chord that the running code acts for.
    PressedKeyContext m_keyPresses;

    std::shared_ptr<LevelMeter> m_levelMeter;
    std::shared_ptr<AudioServer> m_audioServer;
    std::unique_ptr<AudioCapture> m_audioCapture;
    AudioCapturing *m_capture = nullptr;
    std::unique_ptr<AudioDevices> m_devices;
    std::unique_ptr<SystemMute> m_systemMute;
    std::unique_ptr<Sounds> m_sounds;
    std::shared_ptr<WhisperEngine> m_engine;
    std::unique_ptr<LocalModelStore> m_modelStore;
    std::unique_ptr<LivePreview> m_livePreview;

    std::shared_ptr<KeyStore> m_keyStore;
    std::unique_ptr<AccountStore> m_accountStore;
    std::unique_ptr<ElevenLabsSTT> m_elevenLabs;
    std::shared_ptr<TranscriptionRouting> m_router;
    std::unique_ptr<HttpSession> m_llmSession;
    std::unique_ptr<HttpSession> m_fileLLMSession;
    std::unique_ptr<OpenRouterModels> m_openRouterModels;
    std::unique_ptr<Enhancer> m_enhancer;
    std::unique_ptr<Enhancer> m_utilityEnhancer;
    MeetingChat::RouteProvider m_meetingRoute;

    std::unique_ptr<DictionaryStore> m_dictionary;
    std::shared_ptr<MeetingSearchIndex> m_searchIndex;
    std::shared_ptr<Database> m_database;
    AppMeetingServices m_meetings;

    SessionOffer m_sessionOffer;
    SessionWays m_ways;
    std::unique_ptr<ShortcutTrigger> m_shortcutTrigger;
    std::unique_ptr<ShortcutBinding> m_shortcutBinding;
    std::unique_ptr<Pasteboard> m_pasteboard;
    std::unique_ptr<KeyEventPosting> m_keyPoster;
    std::unique_ptr<KeyboardState> m_keyboardState;
    std::unique_ptr<HeldModifierRelease> m_heldKeys;
    std::unique_ptr<KeyboardLayoutSource> m_layoutSource;
    std::unique_ptr<KeyboardLayout> m_keyboardLayout;
    std::unique_ptr<KeySynth> m_keySynth;
    std::unique_ptr<WindowFocus> m_windowFocus;
    std::unique_ptr<TextOutput> m_output;

    std::unique_ptr<RecorderModel> m_recorderModel;
    std::unique_ptr<RecorderPanelController> m_recorderPanel;
    std::unique_ptr<ToastCenter> m_toasts;
    std::unique_ptr<LearningStore> m_learningStore;
    std::unique_ptr<SelfLearning> m_learning;
    std::unique_ptr<AccessibilityWatcher> m_accessibility;
    std::unique_ptr<Permissions> m_permissions;
    std::unique_ptr<LaunchAtLogin> m_launchAtLogin;
    std::unique_ptr<WindowPresenter> m_windowPresenter;
    std::unique_ptr<OldAppDetector> m_oldAppDetector;
    std::unique_ptr<AppUpdater> m_updater;

    std::unique_ptr<XkbLayoutChanges> m_layoutChanges;
    std::unique_ptr<HotkeyTap> m_tap;
    HotkeyRelay m_relay;
    // Shared with the call scan, whose last poll may outlive the state.
    std::shared_ptr<AtspiWorker> m_accessibilityWorker;
    std::unique_ptr<X11FrontApplication> m_frontApplication;
    // A Wayland session's program in front and its focus, which the X
    // server cannot see: told by the accessibility bus, and by sway itself
    // where it answers (it knows the programs the bus does not).
    std::unique_ptr<AtspiFrontApplication> m_busFrontApplication;
    std::unique_ptr<SwayFrontProgram> m_swayFrontProgram;
    std::unique_ptr<AtspiWindowFocus> m_busFocus;
    std::unique_ptr<EditWatcher> m_pasteWatcher;
    std::unique_ptr<SelectionReader> m_selectionReader;
    std::unique_ptr<ManualCorrection> m_manualCorrection;
    std::unique_ptr<DictationController> m_dictation;
    std::unique_ptr<HotkeyController> m_hotkeys;
    // Shared with the recorder model, which keeps it for its rows.
    std::shared_ptr<RecorderAppControls> m_recorderControls;
    std::unique_ptr<HistoryActions> m_historyActions;
    std::unique_ptr<FileTranscriptionQueue> m_fileQueue;
    std::unique_ptr<FileTranscriptionQueue> m_noteImportQueue;
    std::unique_ptr<NoteActions> m_noteActions;

    // The display's hot-key registrations, unless the overrides bring their own.
    std::unique_ptr<GlobalHotkeyService> m_ownHotkeyService;
    GlobalHotkeyService &m_hotkeyService;
    std::unique_ptr<GlobalShortcut> m_meetingShortcut;
    std::unique_ptr<GlobalShortcut> m_correctionShortcut;
    std::unique_ptr<GlobalShortcut> m_noteShortcut;
    // The service the chords above were made with.
    GlobalHotkeyService *m_chordService = nullptr;
    std::shared_ptr<WakeObserving> m_wakeSource;
    WakeObserving::Token m_wakeObserver;
    QList<QMetaObject::Connection> m_settingsObservation;
    // Meetings; the recorder last, so that it goes before what it uses.
    std::shared_ptr<MeetingRetention> m_meetingRetention;
    std::shared_ptr<MeetingCloudTranscription> m_cloudTranscription;
    std::shared_ptr<LocalSpeakerDiarizer> m_diarizer;
    std::shared_ptr<SpeakerLabelProcessor> m_speakerLabels;
    std::shared_ptr<SpeechDetectorCache> m_speechDetectorCache;
    std::unique_ptr<SpeechDetectorStatus> m_speechDetectorStatus;
    std::shared_ptr<MeetingCorrectionProcessor> m_meetingCorrection;
    std::shared_ptr<MeetingNotesProcessor> m_meetingNotes;
    std::unique_ptr<MeetingNotesRuns> m_meetingNotesRuns;
    std::shared_ptr<MeetingAsker> m_meetingAsker;
    std::shared_ptr<LibraryAsker> m_libraryAsker;
    std::unique_ptr<MeetingAskRuns> m_meetingAskRuns;
    std::unique_ptr<MeetingTranscriptRuns> m_meetingTranscriptRuns;
    std::unique_ptr<MeetingCalendar> m_meetingCalendar;
    std::unique_ptr<MeetingRecorder> m_meetingRecorder;
    // What detection and the reminder see of the recorder; both go first.
    std::unique_ptr<MeetingRecorderControl> m_recorderControl;
    std::unique_ptr<MeetingDetector> m_meetingDetector;
    std::unique_ptr<CalendarReminder> m_calendarReminder;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
