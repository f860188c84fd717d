#include "App/AppState.h"

#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "App/Settings/AppSettings.h"
#include "App/WindowPresenter.h"
#include "Audio/AudioCapture.h"
#include "Audio/AudioDevices.h"
#include "Audio/MicrophonePermission.h"
#include "Audio/SettingsPages.h"
#include "Audio/SystemMute.h"
#include "Data/Database.h"
#include "Data/Retention.h"
#include "Enhancement/Enhancer.h"
#include "Learning/EditWatcher.h"
#include "Learning/SelectionReader.h"
#include "Learning/SelfLearning.h"
#include "Learning/WordChecker.h"
#include "Output/HeldModifierRelease.h"
#include "Output/KeySynth.h"
#include "Output/TextOutput.h"
#include "Output/WindowFocus.h"
#include "Platform/Accessibility/AccessibilityWatcher.h"
#include "Platform/Accessibility/AtspiFrontApplication.h"
#include "Platform/Accessibility/AtspiWindowFocus.h"
#include "Platform/Accessibility/AtspiWorker.h"
#include "Platform/Audio/Sounds.h"
#include "Platform/Desktop/X11FrontApplication.h"
#include "Platform/Wayland/SwayFrontProgram.h"
#include "Support/Clock/ContinuousClock.h"
#include "Support/Clock/Uptime.h"
#include "Support/FutureResult.h"
#include "Text/DictionaryStore.h"
#include "Transcription/LivePreview.h"
#include "Transcription/WhisperEngine.h"
#include "UI/Correction/ManualCorrection.h"
#include "UI/Recorder/RecorderModel.h"
#include "UI/Recorder/RecorderPanelController.h"
#include "UI/Recorder/ToastCenter.h"

namespace {

QCoro::Task<> saveRecord(std::shared_ptr<Database> database, DictationRecord record)
{
    auto future = database->save(std::move(record));
    auto task = FutureResult::await(future);
    co_await task;
}

QCoro::Task<> createNote(std::shared_ptr<Database> database, NoteRecord note)
{
    auto future = database->createNote(std::move(note));
    auto task = FutureResult::await(future);
    co_await task;
}

QCoro::Task<std::optional<NoteRecord>> modifyNote(std::shared_ptr<Database> database, QUuid id,
                                                  std::function<void(NoteRecord &)> edit)
{
    auto future = database->modifyNote(id, std::move(edit));
    auto task = FutureResult::await(future);
    const std::optional<NoteRecord> note = co_await task;
    co_return note;
}

QCoro::Task<> runRetention(std::shared_ptr<Database> database, int days)
{
    auto task = Retention::run(days, *database, QDateTime::currentDateTimeUtc(),
                               AppPaths::recordingsDirectory());
    co_await task;
}

} // namespace

EditWatcher::Environment AppState::editWatcherEnvironment()
{
    m_accessibilityWorker = std::make_shared<AtspiWorker>();
    m_frontApplication = std::make_unique<X11FrontApplication>();
    if (m_sessionOffer.wayland) {
        AtspiWorker &worker = *m_accessibilityWorker;
        m_busFrontApplication = std::make_unique<AtspiFrontApplication>(worker);
        if (m_sessionOffer.swayIpc)
            m_swayFrontProgram =
                std::make_unique<SwayFrontProgram>(qEnvironmentVariable("SWAYSOCK"));
        m_busFocus = std::make_unique<AtspiWindowFocus>(worker, QCoreApplication::applicationPid());
        // The program the user is in already was focused before we listened.
        worker.seekFocus();
        m_output->setWindowFocus(m_busFocus.get(), TextOutput::FocusRule::none);
    }
    return watcherEnvironment();
}

std::function<std::optional<FrontApp>()> AppState::frontApplication() const
{
    if (SwayFrontProgram *sway = m_swayFrontProgram.get())
        return [sway] { return sway->current(); };
    if (AtspiFrontApplication *bus = m_busFrontApplication.get())
        return [bus] { return bus->current(); };
    X11FrontApplication *front = m_frontApplication.get();
    return [front] { return front->current(); };
}

EditWatcher::Environment AppState::watcherEnvironment() const
{
    EditWatcher::Environment env;
    AtspiWorker *worker = m_accessibilityWorker.get();
    env.accessibility = worker;
    env.isTrusted = [worker] { return worker->isAvailable(); };
    env.frontApp = frontApplication();
    env.ownPid = QCoreApplication::applicationPid();
    env.sleep = [](EditWatcher::Milliseconds interval) { return continuousSleep(interval); };
    env.now = [] {
        return std::chrono::duration_cast<EditWatcher::Milliseconds>(
            ContinuousClock::now().time_since_epoch());
    };
    return env;
}

void AppState::buildManualCorrection()
{
    AccessibilityWatcher *trust = m_accessibility.get();
    const auto isTrusted = [trust] { return trust->isTrusted(); };
    const auto sleep = [](std::chrono::milliseconds interval) { return continuousSleep(interval); };
    SelectionReader::Environment reading;
    // Without the bus the worker answers none at once and the copy is tried.
    reading.accessibility = m_accessibilityWorker.get();
    reading.isTrusted = isTrusted;
    reading.pasteboard = m_pasteboard.get();
    reading.output = m_output.get();
    KeySynth *synth = m_keySynth.get();
    reading.postCopy = [synth] { return synth->postCopy(SelectionReader::modifierWait); };
    HeldModifierRelease *heldKeys = m_heldKeys.get();
    reading.letGo = [heldKeys](std::chrono::milliseconds bound) {
        return heldKeys->waitForLetGo(bound);
    };
    reading.sleep = sleep;
    reading.now = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            ContinuousClock::now().time_since_epoch());
    };
    m_selectionReader = std::make_unique<SelectionReader>(std::move(reading));

    ManualCorrection::Services services;
    services.learning = m_learning.get();
    services.output = m_output.get();
    services.toasts = m_toasts.get();
    services.reader = m_selectionReader.get();
    services.shortcutText = m_chords.correction.display;
    AppSettings *settings = &m_settings;
    services.outputSettings = [settings] { return settings->outputSettings(); };
    services.isTrusted = isTrusted;
    const std::function<std::optional<FrontApp>()> front = frontApplication();
    WindowFocus *focus =
        m_busFocus ? static_cast<WindowFocus *>(m_busFocus.get()) : m_windowFocus.get();
    services.frontApp = [front, focus]() -> std::optional<FixTarget> {
        const std::optional<FrontApp> app = front();
        if (!app)
            return std::nullopt;
        return FixTarget{app->pid, app->bundleID, focus->activeWindow()};
    };
    services.ownPid = QCoreApplication::applicationPid();
    services.activate = [focus](quint64 window) { focus->requestActivation(window); };
    services.waitUntilActive = [focus](quint64 window, std::chrono::milliseconds bound) {
        return WindowFocus::waitUntilActive(*focus, window, bound);
    };
    services.sleep = sleep;
    // Answers false until the dictation controller exists.
    m_manualCorrection = std::make_unique<ManualCorrection>(std::move(services));
}

DictationEnvironment AppState::makeEnvironment()
{
    DictationEnvironment env;
    env.settings = &m_settings;
    AudioDevices *devices = m_devices.get();
    env.resolveInput = [devices]() -> std::optional<QString> {
        const std::optional<AudioDevices::Input> input = devices->resolveInput();
        return input ? std::optional<QString>(input->uid) : std::nullopt;
    };
    env.isLidClosed = [devices] { return devices->isLidClosed(); };
    env.capture = m_capture;
    env.sounds = m_sounds.get();
    env.systemMute = m_systemMute.get();
    env.router = m_router.get();
    env.livePreview = m_livePreview.get();
    env.enhancer = m_enhancer.get();
    env.dictionary = m_dictionary.get();
    env.learning = m_learning.get();
    env.pasteWatcher = m_pasteWatcher.get();
    env.output = m_output.get();
    env.widget = m_recorderPanel.get();
    env.toasts = m_toasts.get();

    const std::shared_ptr<Database> database = m_database;
    env.saveRecord = [database](DictationRecord record) {
        return saveRecord(database, std::move(record));
    };
    env.createNote = [database](NoteRecord note) { return createNote(database, std::move(note)); };
    env.modifyNote = [database](QUuid id, std::function<void(NoteRecord &)> edit) {
        return modifyNote(database, id, std::move(edit));
    };
    env.persistsHistory = persistsHistory();

    env.isLocalModelInstalled = [] { return WhisperEngine::isDownloaded(); };
    env.isLocalModelReady = localModelReady();
    if (m_overrides.prepareTake) {
        env.prepareTake = m_overrides.prepareTake;
    } else if (!m_overrides.router) {
        env.prepareTake = [engine = std::weak_ptr<WhisperEngine>(m_engine),
                           settings = &m_settings](std::shared_ptr<SampleBuffer> buffer) {
            const std::shared_ptr<WhisperEngine> live = engine.lock();
            return live && settings->sttEngine() == STTEngine::local
                       ? live->prepareTake(std::move(buffer))
                       : nullptr;
        };
    }
    const std::shared_ptr<AudioServer> server = m_audioServer;
    env.requestMicrophone = [server] { return MicrophonePermission::request(server); };
    env.availableDiskBytes = [] { return DiskSpace::availableBytes(AppPaths::dataDirectory()); };
    HotkeyTap *tap = m_tap.get();
    env.setEscapeArmed = [tap](bool armed) { tap->setEscapeArmed(armed); };

    StatsTicker *stats = m_stats.get();
    AppSettings *settings = &m_settings;
    env.didSave = [stats, settings, database] {
        stats->setVersion(stats->version() + 1);
        auto retention = runRetention(database, settings->audioRetentionDays());
        Q_UNUSED(retention);
    };
    WindowPresenter *presenter = m_windowPresenter.get();
    env.openModels = [presenter] { presenter->openMain(MainSection::modele); };
    env.openAccessibilitySettings = [] {
        if (!SettingsPages::open(SettingsPages::Page::accessibility))
            qCInfo(Log::app(), "Accessibility settings asked for: no settings program of a known "
                               "desktop is installed; assistive technologies must be turned on "
                               "in the desktop's settings");
    };
    env.openMicrophoneSettings = [] {
        if (!SettingsPages::open(SettingsPages::Page::soundInput))
            qCInfo(Log::app(), "Microphone settings asked for: no settings program of a known "
                               "desktop is installed; the sound settings choose and unmute the "
                               "input");
    };
    env.openNote = [presenter](QUuid id) {
        presenter->setPendingNoteID(id);
        presenter->openMain(MainSection::notatki);
    };
    StatsTicker *notes = m_notesTicker.get();
    const std::weak_ptr<bool> alive = m_alive;
    env.noteSaved = [this, notes, alive](QUuid id) {
        notes->setVersion(notes->version() + 1);
        if (!alive.expired())
            ensureNoteTitle(id);
    };
    env.isRealWord = &WordChecker::isRealWord;
    env.uptime = &systemUptime;
    env.now = [] { return QDateTime::currentDateTimeUtc(); };
    env.recordingPath = [](QUuid id) { return AppPaths::recordingURL(id); };
    env.noteAudioPath = [](QUuid id) { return AppPaths::noteAudioURL(id); };
    return env;
}
