/*
 * Builds the application's object graph in a fixed order and joins the parts through closures.
 * Later build steps take references and raw pointers to what earlier ones made, so moving a step
 * can leave a null behind. Overrides replace devices, stores and services one at a time, while the
 * rest is built as in an ordinary run. Cloud closures read their settings from shared snapshots,
 * and several callbacks that can come late test a weak token or a QPointer before they touch the
 * state's objects.
 */
#include "App/AppState.h"

#include "Account/AccountClient.h"
#include "Account/AccountSettings.h"
#include "Account/AccountStore.h"
#include "Account/CloudRouter.h"
#include "App/AppUpdater.h"
#include "App/AppUpdaterConfiguration.h"
#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "App/LaunchAtLogin.h"
#include "App/LinkOpening.h"
#include "App/Settings/AppSettings.h"
#include "App/WindowPresenter.h"
#include "Audio/AudioCapture.h"
#include "Audio/AudioDevices.h"
#include "Audio/AudioLog.h"
#include "Audio/LevelMeter.h"
#include "Audio/SystemMute.h"
#include "Data/Database.h"
#include "Data/HistoryActions.h"
#include "Dictation/DictationController.h"
#include "Enhancement/Enhancer.h"
#include "Enhancement/OpenRouterClient.h"
#include "Enhancement/OpenRouterModels.h"
#include "Enhancement/ReasoningPolicy.h"
#include "Hotkeys/GlobalShortcut.h"
#include "Hotkeys/HotkeyController.h"
#include "Hotkeys/HotkeyLog.h"
#include "Learning/EditWatcher.h"
#include "Learning/LearningStore.h"
#include "Learning/SelfLearning.h"
#include "Learning/WordChecker.h"
#include "Meetings/AI/LibraryAsker.h"
#include "Meetings/AI/MeetingAsker.h"
#include "Meetings/AI/MeetingCorrectionProcessor.h"
#include "Meetings/AI/MeetingNotesProcessor.h"
#include "Meetings/AI/MeetingNotesRuns.h"
#include "Meetings/Calendar/CalendarReminder.h"
#include "Meetings/Calendar/MeetingCalendar.h"
#include "Meetings/Detection/MeetingDetector.h"
#include "Meetings/MeetingAskRuns.h"
#include "Meetings/MeetingRecorder.h"
#include "Meetings/MeetingRecorderControl.h"
#include "Meetings/MeetingRetention.h"
#include "Meetings/MeetingTranscriptRuns.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Networking/HTTP.h"
#include "Networking/KeyStore.h"
#include "Networking/ServiceBase.h"
#include "Notes/NoteActions.h"
#include "Output/HeldModifierRelease.h"
#include "Output/KeySynth.h"
#include "Output/KeyboardLayout.h"
#include "Output/TextOutput.h"
#include "Platform/Accessibility/AccessibilityWatcher.h"
#include "Platform/Accessibility/AtspiWorker.h"
#include "Platform/Audio/PulseAudioServer.h"
#include "Platform/Audio/Sounds.h"
#include "Platform/Desktop/OldAppDetector.h"
#include "Platform/Desktop/Permissions.h"
#include "Platform/Desktop/StartupNotification.h"
#include "Platform/Desktop/X11FrontApplication.h"
#include "Platform/Desktop/X11WindowFocus.h"
#include "Platform/Files/FileReveal.h"
#include "Platform/Input/X11HotkeyService.h"
#include "Platform/Input/XkbLayoutChanges.h"
#include "Platform/Keychain/QtKeychainStorage.h"
#include "Platform/Session/SessionProbe.h"
#include "Platform/Session/StandardSessionWays.h"
#include "Support/Clock/Uptime.h"
#include "Text/DictionaryStore.h"
#include "Transcription/ElevenLabsSTT.h"
#include "Transcription/FileTranscriptionQueue.h"
#include "Transcription/LivePreview.h"
#include "Transcription/LocalModelStore.h"
#include "Transcription/TranscriptionRouter.h"
#include "Transcription/WhisperEngine.h"
#include "UI/Correction/ManualCorrection.h"
#include "UI/Main/Files/FileTranscriptionWiring.h"
#include "UI/Panels/SavePanel.h"
#include "UI/Recorder/RecorderAppControls.h"
#include "UI/Recorder/RecorderModel.h"
#include "UI/Recorder/RecorderPanelController.h"
#include "UI/Recorder/ToastCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

using namespace std::chrono_literals;

namespace {

bool isTestHostEnvironment()
{
    // Only the presence of the variable counts, not its value: VELMORA_TEST_HOST=0 makes a test
    // host as well.
    return QProcessEnvironment::systemEnvironment().contains(QStringLiteral("VELMORA_TEST_HOST"));
}

} // namespace

// Every object is built here, each from objects built before it; nothing
// starts until startServices().
AppState::AppState(AppSettings &settings, AppStateOverrides overrides, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_overrides(std::move(overrides))
    , m_chords(m_overrides.chords.value_or(GlobalChords::standard()))
    , m_isDesignPreview(m_overrides.isDesignPreview)
    , m_notesTicker(std::make_unique<StatsTicker>())
    , m_stats(std::make_unique<StatsTicker>())
    , m_snapshots(std::make_shared<Snapshots>())
    , m_ownHotkeyService(m_overrides.hotkeyService ? nullptr : std::make_unique<X11HotkeyService>())
    , m_hotkeyService(m_overrides.hotkeyService ? *m_overrides.hotkeyService : *m_ownHotkeyService)
{
    // The hotkey service, the window presenter and the hotkey controller all receive the address
    // of this one member, so they work on the same object.
    m_hotkeyService.setKeyPresses(&m_keyPresses);
    buildCapture();
    buildSpeech();
    buildCloud();
    buildStore();
    m_meetings = m_overrides.meetings;
    buildOutput();
    buildLearning();
    buildShell();
    buildHotkeyTap();
    buildDictation();
    buildQueues();
    buildMeetings();
    // Last: a lost input ends the take through the normal stop.
    const auto onMainThread = [this](const char *reason) {
        // Called from another thread, invokeMethod queues the inner call to the thread this object
        // lives in; called on that thread, it runs at once. The token is tested there, right
        // before the take is stopped. `reason` is kept as a bare pointer, so pass string literals
        // only.
        return [this, reason, alive = std::weak_ptr<bool>(m_alive)] {
            QMetaObject::invokeMethod(this, [this, reason, alive] {
                if (!alive.expired())
                    stopTake(reason);
            });
        };
    };
    m_capture->setOnDeviceDied(onMainThread("Input device died, stopping the take"));
    // The stop then fails with the write error, which the user sees.
    m_capture->setOnTakeFailed(onMainThread("Take file could not be written, stopping the take"));
}

// The state lives as long as the process; it releases what it owns and
// stops nothing (stopServices() is the orderly end).
AppState::~AppState() = default;

void AppState::buildCapture()
{
    m_levelMeter = std::make_shared<LevelMeter>();
    m_audioServer = std::make_shared<PulseAudioServer>();
    m_audioCapture = std::make_unique<AudioCapture>(m_levelMeter, m_audioServer);
    // The application's own AudioCapture is built even when an override takes its place. m_capture
    // owns neither of them, so an injected capture has to outlive its use here.
    m_capture = m_overrides.capture ? m_overrides.capture : m_audioCapture.get();
    // The closures below ask the settings each time they are called, so a changed switch counts
    // without building anything again.
    AppSettings *settings = &m_settings;
    // The chosen microphone has its home in AppSettings. AudioDevices reads and writes it through
    // the two closures of the store.
    m_devices = std::make_unique<AudioDevices>(
        m_audioServer,
        AudioDevices::SelectionStore{
            [settings] { return settings->micSelection(); },
            [settings](const AudioInputSelection &value) { settings->setMicSelection(value); }},
        m_overrides.lidWatch.value_or(LidWatchOptions{}));
    // SystemMute writes to the settings' own defaults unless a test names others, which keeps a
    // test's mute state away from them.
    UserDefaults &muteDefaults =
        m_overrides.systemMuteDefaults ? *m_overrides.systemMuteDefaults : m_settings.defaults();
    m_systemMute = std::make_unique<SystemMute>(
        m_audioServer, [settings] { return settings->muteWhileRecording(); }, muteDefaults);
    m_sounds = std::make_unique<Sounds>([settings] { return settings->sounds(); });
}

void AppState::buildSpeech()
{
    m_engine = std::make_shared<WhisperEngine>();
    m_modelStore = std::make_unique<LocalModelStore>(*m_engine, m_overrides.pinnedModelStatus);
    m_modelStore->refresh();
    m_livePreview = std::make_unique<LivePreview>(m_engine, 1500ms);
}

void AppState::buildCloud()
{
    m_keyStore = m_overrides.keyStore
                     ? m_overrides.keyStore
                     : KeyStore::forApplication(std::make_shared<QtKeychainStorage>());
    const QUrl accountBase = AccountClient::resolveBaseURL();
    // A pinned account never reaches the keychain.
    const std::shared_ptr<KeyStore> accountKeys =
        m_overrides.pinnedAccount ? KeyStore::inMemory() : m_keyStore;
    m_accountStore = std::make_unique<AccountStore>(
        AccountClient(accountBase, std::make_shared<HttpSession>(HTTP::accountSession())),
        accountKeys, std::make_shared<UserDefaultsAccountSettings>(m_settings.defaults()),
        m_overrides.pinnedAccount);
    // The own-key services, or the stand-ins the environment names.
    const QUrl aiBase =
        ServiceBase::resolve(ServiceBase::aiVariable, OpenRouterClient::defaultBaseURL());
    const QUrl speechBase =
        ServiceBase::resolve(ServiceBase::speechVariable, ElevenLabsSTT::apiBaseURL());
    const OpenRouterClient openRouter(aiBase);
    // Each copy of the router carries this raw pointer in its token closure, so the account store
    // has to outlive the cloud closures made below.
    AccountStore *account = m_accountStore.get();
    // Not kept: copies live in the closures that route cloud calls.
    const CloudRouter router(
        m_keyStore, [account](CloudRouter::Budget budget) { return account->relayToken(budget); },
        accountBase, aiBase, speechBase);

    // The speech credential closure reads this snapshot and not AppSettings. It shares ownership
    // of the snapshots and needs no access to the settings object, but a later change of the
    // setting counts only once it has been copied into the snapshot.
    m_snapshots->sttVelmora.set(m_settings.sttVelmora());
    const std::shared_ptr<Snapshots> snapshots = m_snapshots;
    m_elevenLabs = std::make_unique<ElevenLabsSTT>(
        std::make_shared<HttpSession>(HTTP::uploadSession()),
        [router, snapshots] { return router.sttCredential(3s, snapshots->sttVelmora.get()); },
        [] { return std::make_shared<HttpSession>(HTTP::uploadSession()); },
        &ElevenLabsSTT::defaultDeadline, speechBase);
    // An injected router replaces the whole choice between local and cloud speech. m_elevenLabs
    // has been built by then in either case.
    if (m_overrides.router) {
        m_router = m_overrides.router;
    } else {
        // The router is shared, but its cloud closure holds only this bare pointer: m_elevenLabs
        // must live as long as cloud requests can pass through the router.
        const ElevenLabsSTT *cloud = m_elevenLabs.get();
        // The router gets two separate questions about the local model: whether it is downloaded,
        // and whether the engine has it ready. A model can be on the disk without being ready.
        m_router = std::make_shared<TranscriptionRouter>(
            m_engine, [] { return WhisperEngine::isDownloaded(); }, localModelReady(),
            [cloud](STTRequest request, std::stop_token cancel) {
                return cloud->transcribe(std::move(request), std::move(cancel));
            },
            90s);
    }

    // Two sessions keep the requests of the utility enhancer apart from those of m_enhancer, which
    // shares its session with the model list.
    m_llmSession = std::make_unique<HttpSession>(HTTP::llmSession());
    m_fileLLMSession = std::make_unique<HttpSession>(HTTP::fileLLMSession());
    m_openRouterModels =
        std::make_unique<OpenRouterModels>(m_settings, openRouter, m_llmSession.get());

    // Filled before the route below can be asked, so the first request already finds the saved
    // model and switch.
    m_snapshots->aiModel.set(m_settings.aiModel());
    m_snapshots->aiVelmora.set(m_settings.aiVelmora());
    // Both enhancers share this route. It reads the snapshots at each call, so a new model in the
    // snapshot counts from the next route asked for, without a new enhancer.
    const auto route = [router, snapshots](Enhancer::Duration budget) {
        return router.aiRoute(budget, snapshots->aiModel.get(), snapshots->aiVelmora.get());
    };
    // The reader is fetched once but called at each lookup, so a model list cached later is seen.
    // The lookup itself does not go through the settings object.
    const auto readCache = m_settings.openRouterModelsCacheReader();
    const auto reasoning = [readCache](const QString &model) {
        return ReasoningPolicy::lookup(model, readCache());
    };
    m_enhancer =
        std::make_unique<Enhancer>(openRouter, route, reasoning, m_llmSession.get(), 3s, 2048);
    // History, notes and distill() use this one. It has the same route and reasoning lookup as
    // m_enhancer, but its own session and larger numbers.
    m_utilityEnhancer =
        std::make_unique<Enhancer>(openRouter, route, reasoning, m_fileLLMSession.get(), 15s, 8192);
    // Unlike the route above, this one takes no budget and passes neither snapshot, so the saved
    // model and the aiVelmora switch are not part of the question.
    m_meetingRoute = [router] { return router.relayRoute(); };
}

std::function<bool()> AppState::localModelReady() const
{
    // The weak pointer keeps this closure from holding the engine in memory by itself. Once the
    // engine is gone, and in any state other than ready, the answer is false.
    return [engine = std::weak_ptr<WhisperEngine>(m_engine)] {
        const auto live = engine.lock();
        return live && live->state().kind == WhisperEngine::State::Kind::ready;
    };
}

void AppState::buildStore()
{
    const QString dictionaryFile = m_overrides.dictionaryURL.value_or(AppPaths::dictionaryURL());
    m_dictionary = std::make_unique<DictionaryStore>(dictionaryFile, m_settings.paragraphs());
    ModelContainer container = m_overrides.modelContainer;
    // The override's flag counts only together with an injected container. With the flag set but
    // no container, this gives false, and opening the real store below then decides.
    m_storeIsFallback = container && m_overrides.modelContainerIsFallback;
    if (!container) {
        Store::Opened opened = Store::makeContainer(AppPaths::storeURL());
        container = std::move(opened.container);
        m_storeIsFallback = opened.isFallback;
    }
    // searchIndexPath() reads m_storeIsFallback, so the store has to be opened before this line.
    m_searchIndex = std::make_shared<MeetingSearchIndex>(searchIndexPath(), false);
    m_database = std::make_shared<Database>(std::move(container), m_searchIndex);
}

// The index follows the store: beside the real store file, without a file
// beside an injected or in-memory store unless a test names one.
std::optional<QString> AppState::searchIndexPath() const
{
    // A named path wins over everything else, even with an injected container or a fallback store.
    if (m_overrides.searchIndexURL)
        return m_overrides.searchIndexURL;
    // An index file would outlast an in-memory store and describe meetings which that store no
    // longer holds. The test for an injected container works because buildStore() copies the
    // container from the overrides and does not move it out.
    if (m_overrides.modelContainer || m_storeIsFallback)
        return std::nullopt;
    return AppPaths::searchIndexURL();
}

void AppState::buildOutput()
{
    // Comes first: the make() calls below use the chosen ways, and the window focus further down
    // depends on the session offer.
    chooseSessionWays();
    m_pasteboard = m_ways.clipboard.make();
    // Poster, keyboard state and layout come as one set from the same way, so the keys that are
    // sent and the layout they are looked up in belong together. They are moved into members
    // before the objects below take references to them.
    TypingParts typing = m_ways.typing.make();
    m_keyPoster = std::move(typing.poster);
    m_keyboardState = std::move(typing.keyboard);
    m_heldKeys = std::make_unique<HeldModifierRelease>(*m_keyboardState, *m_keyPoster);
    m_layoutSource = std::move(typing.layout);
    m_keyboardLayout = std::make_unique<KeyboardLayout>(*m_layoutSource);
    // The watcher is built later; the paste asks it at the moment of use.
    m_keySynth = std::make_unique<KeySynth>(
        *m_keyPoster, *m_keyboardLayout,
        [this] { return m_accessibility && m_accessibility->isTrusted(); }, m_heldKeys.get());
    KeySynth *synth = m_keySynth.get();
    m_output = std::make_unique<TextOutput>(*m_pasteboard, [synth] { return synth->postPaste(); });
    m_output->setTyping(m_keyPoster.get());
    m_windowFocus = std::make_unique<X11WindowFocus>();
    // The X server sees only XWayland's windows in a Wayland session: there
    // the accessibility bus tells the focus, once it is followed.
    if (!m_sessionOffer.wayland)
        m_output->setWindowFocus(m_windowFocus.get());

    // This is the same meter AudioCapture was built with. An injected capture is not given it
    // here.
    m_recorderModel = std::make_unique<RecorderModel>(*m_levelMeter);
    m_recorderPanel = std::make_unique<RecorderPanelController>(*m_recorderModel);
    // The toasts ask for the panel's place when they need it instead of storing it, and get none
    // once the panel is gone.
    const QPointer<RecorderPanelController> panel(m_recorderPanel.get());
    m_toasts = std::make_unique<ToastCenter>(*m_sounds, [panel]() -> std::optional<QRect> {
        return panel ? panel->widgetRect() : std::nullopt;
    });
}

// Once, before anything uses the shortcut, the typing or the clipboard.
void AppState::chooseSessionWays()
{
    const SessionOffer offer = m_overrides.sessionOffer.value_or(SessionProbe::probe());
    // Kept beyond the choice, because buildOutput() looks at its wayland field.
    m_sessionOffer = offer;
    // This only picks. The clipboard and typing objects are made afterwards, in buildOutput().
    m_ways = StandardSessionWays::chooser().choose(offer);
    qCInfo(Log::app(), "Session ways: shortcut %s, typing %s, clipboard %s",
           qUtf8Printable(m_ways.shortcut.id), qUtf8Printable(m_ways.typing.id),
           qUtf8Printable(m_ways.clipboard.id));
}

void AppState::buildLearning()
{
    // Beside the dictionary when a test moves it, else in the data folder.
    const QString learningFile =
        m_overrides.dictionaryURL
            ? QFileInfo(*m_overrides.dictionaryURL).dir().filePath(QStringLiteral("learning.json"))
            : AppPaths::learningURL();
    // With dictionaryURL set to /tmp/t/words.json the file becomes /tmp/t/learning.json, so a test
    // that moves the dictionary moves the learned data with it.
    m_learningStore = std::make_unique<LearningStore>(learningFile);
    // A preview pictures a screen and ends: no first edit waits on them.
    if (!m_isDesignPreview)
        WordChecker::preload();
    // The last closure goes through the member distill(): learning therefore uses the utility
    // enhancer and gets no text while AI is switched off.
    m_learning = std::make_unique<SelfLearning>(
        m_settings, *m_dictionary, *m_learningStore, *m_toasts, &WordChecker::isRealWord,
        [this](QString prompt, QString text) {
            return distill(std::move(prompt), std::move(text));
        });
}

void AppState::buildShell()
{
    // Without an injected reading the argument is left out altogether, so the watcher uses its
    // own.
    m_accessibility =
        m_overrides.accessibilityReading
            ? std::make_unique<AccessibilityWatcher>(m_overrides.pinnedAccessibilityTrust,
                                                     m_overrides.accessibilityReading)
            : std::make_unique<AccessibilityWatcher>(m_overrides.pinnedAccessibilityTrust);
    // The microphone closure shares ownership of the server through this copy and does not need
    // the state.
    const std::shared_ptr<AudioServer> server = m_audioServer;
    Permissions::MicrophoneReading microphone =
        m_overrides.microphoneStatus
            ? m_overrides.microphoneStatus
            : Permissions::MicrophoneReading(
                  [server] { return MicrophonePermission::authorizationStatus(*server); });
    // A fixed microphone answer asks no sound server either.
    m_permissions = std::make_unique<Permissions>(
        std::move(microphone), *m_accessibility,
        Permissions::desktopActions(m_overrides.microphoneStatus ? nullptr : server));
    // Only the folder is replaced and the file name stays: an entry path ending in
    // autostart/app.desktop becomes /tmp/a/app.desktop when the override names /tmp/a.
    LaunchAtLogin::Location login = LaunchAtLogin::Location::session();
    if (m_overrides.autostartFolder)
        login.entryPath =
            QDir(*m_overrides.autostartFolder).filePath(QFileInfo(login.entryPath).fileName());
    m_launchAtLogin = std::make_unique<LaunchAtLogin>(login);
    // Made in buildOutput(), which has to run first. It exists in a Wayland session too; only the
    // text output goes without it there.
    WindowFocus *focus = m_windowFocus.get();
    // The window manager raises the window for the user, as a task bar asks.
    m_windowPresenter = std::make_unique<WindowPresenter>(
        m_settings, [focus](QWidget &window, const QByteArray &startupId) {
            // winId() creates the native window if there is none yet, so the request always has an
            // id to name. The launcher's startup is completed only after the window was asked to
            // the front.
            focus->requestActivation(WindowFocus::WindowId(window.winId()));
            StartupNotification::complete(startupId);
        });
    m_windowPresenter->setKeyPresses(&m_keyPresses);
    m_oldAppDetector = std::make_unique<OldAppDetector>();
    m_oldAppDetector->refresh();
    // The values are fixed at compile time. QStringLiteral needs a literal, so the build has to
    // define each macro with its quotes included.
    QVariantMap bundleInfo{
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral(VELMORA_VERSION)},
        {QString::fromLatin1(AppUpdaterConfiguration::buildNumberKey),
         QStringLiteral(VELMORA_BUILD_NUMBER)},
        {QString::fromLatin1(AppUpdaterConfiguration::feedURLKey),
         QStringLiteral(VELMORA_UPDATE_FEED_URL)},
        {QString::fromLatin1(AppUpdaterConfiguration::publicKeyKey),
         QStringLiteral(VELMORA_UPDATE_PUBLIC_KEY)}};
    AppUpdater::Services updates;
    updates.toasts = m_toasts.get();
    updates.defaults = &m_settings.defaults();
    updates.openPage = LinkOpening::opener(*m_toasts);
    // The second argument is true only in an ordinary run: the design preview or a set
    // VELMORA_TEST_HOST turns it false. The toasts used here come from buildOutput().
    m_updater = std::make_unique<AppUpdater>(
        std::move(bundleInfo), !m_isDesignPreview && !isTestHostEnvironment(), std::move(updates));
}

void AppState::buildHotkeyTap()
{
    m_layoutChanges = std::make_unique<XkbLayoutChanges>();
    // Connected before the first reading, so a layout change right after it is not missed.
    connect(m_layoutChanges.get(), &XkbLayoutChanges::changed, this,
            &AppState::followKeyboardLayout);
    // Runs before the tap exists, on purpose: the default hotkey is settled first, and the tap
    // then starts with the hotkey the settings give with that default.
    followKeyboardLayout();
    // Events go through the relay because the hotkey controller needs the dictation, which is
    // built later. buildDictation() names the controller to the relay.
    m_tap = std::make_unique<HotkeyTap>([this](HotkeyEvent event) { m_relay.handle(event); });
    m_tap->setHotkey(m_settings.hotkey());
}

void AppState::followKeyboardLayout()
{
    const std::optional<Hotkey::RightAltRole> rightAlt = m_layoutSource->rightAltRole();
    // A layout that does not tell the role of the right Alt key changes nothing; the default set
    // before stays.
    if (!rightAlt)
        return;
    const Hotkey fitting = Hotkey::defaultHotkey(*rightAlt);
    // Logs at the first call, while there is no tap, and afterwards only on a change. Switching
    // between two layouts that both have AltGr logs nothing.
    if (fitting != m_settings.defaultHotkey() || !m_tap) {
        qCInfo(Log::hotkey(),
               "Right Alt is %s on this keyboard layout: the default dictation key "
               "is %s",
               *rightAlt == Hotkey::RightAltRole::altGr ? "AltGr" : "Alt",
               qUtf8Printable(fitting.displayName()));
    }
    m_settings.setDefaultHotkey(fitting);
    // The tap may still hold the old default. syncTapHotkey() compares first, so a tap that
    // already has the configured hotkey is not set again.
    if (m_tap)
        syncTapHotkey();
}

void AppState::syncTapHotkey()
{
    const Hotkey configured = m_settings.hotkey();
    const std::optional<Hotkey> current = m_tap->state().hotkey;
    // No hotkey means the user is recording a new one; it is not overridden then.
    if (current && *current != configured)
        m_tap->setHotkey(configured);
}

void AppState::buildDictation()
{
    AppSettings *settings = &m_settings;
    m_pasteWatcher = std::make_unique<EditWatcher>(
        *m_learning, [settings] { return settings->learningEnabled(); },
        [settings] { return settings->learningExcludedApps(); }, editWatcherEnvironment());
    buildManualCorrection();
    m_dictation = std::make_unique<DictationController>(makeEnvironment());
    // The model was built before there was a dictation to follow. The two are joined here both
    // ways: the model follows the controller, and its stop request goes back to the controller's
    // stop().
    m_recorderModel->follow(*m_dictation);
    connect(m_recorderModel.get(), &RecorderModel::stopRequested, m_dictation.get(),
            &DictationController::stop);
    RecorderPanelController *panel = m_recorderPanel.get();
    m_hotkeys = std::make_unique<HotkeyController>(
        *m_dictation, *m_toasts, [panel] { return panel->isVisible(); }, &systemUptime,
        m_overrides.hotkeyDurations.value_or(HotkeyDurations{}));
    m_hotkeys->setKeyPresses(&m_keyPresses);
    const QPointer<HotkeyController> hotkeys(m_hotkeys.get());
    // From here on the relay finds a controller. The QPointer makes it get null, and not a stale
    // address, after the controller is gone.
    m_relay.controller = [hotkeys]() -> HotkeyEventHandling * { return hotkeys.data(); };

    const QPointer<DictationController> dictation(m_dictation.get());
    // A dictation that no longer exists counts as not dictating.
    m_manualCorrection->setIsDictating(
        [dictation] { return dictation && dictation->phase() != DictationPhase::idle; });
    // A bare pointer, which is why the closure below tests the token first and looks at the panel
    // only while the state lives.
    ManualCorrection *correction = m_manualCorrection.get();
    const std::weak_ptr<bool> alive = m_alive;
    // A key of the shortcut closes an open correction panel first.
    m_relay.willHandle = [correction, alive] {
        if (!alive.expired() && correction->hasPanel())
            correction->closePanel();
    };

    WindowPresenter *presenter = m_windowPresenter.get();
    m_recorderControls = std::make_shared<RecorderAppControls>(
        m_settings, *m_devices, [dictation]() -> RecorderCoordinator * { return dictation.data(); },
        [presenter] { presenter->openMain(MainSection::modele); });
    m_recorderModel->setControls(m_recorderControls);
}

void AppState::buildQueues()
{
    DictionaryStore *dictionary = m_dictionary.get();
    // This and `clean` below go to the dictionary at each call, so words added after the queues
    // were built count for later jobs.
    const auto vocabulary = [dictionary] { return dictionary->data().vocabulary; };
    StatsTicker *stats = m_stats.get();
    StatsTicker *notes = m_notesTicker.get();
    // The number has no meaning of its own: raising it, say from 4 to 5, marks that the history
    // changed. Notes have a ticker of their own, so a changed note does not pass for a changed
    // history.
    const auto historyChanged = [stats] { stats->setVersion(stats->version() + 1); };
    const auto notesChanged = [notes] { notes->setVersion(notes->version() + 1); };

    m_historyActions = std::make_unique<HistoryActions>(HistoryActions::Services{
        *m_database, *m_output, *m_router, *m_utilityEnhancer, vocabulary, historyChanged,
        [](QString proposed) { return SavePanel::chooseCSVFile(std::move(proposed)); },
        &FileReveal::select, AppPaths::recordingsDirectory()});

    const auto clean = [dictionary](const QString &text, const std::optional<QString> &language) {
        return dictionary->processor().process(text, language);
    };
    m_fileQueue = std::make_unique<FileTranscriptionQueue>(FileTranscriptionWiring::history(
        m_settings, m_router, vocabulary, clean, m_database, historyChanged, persistsHistory()));
    // Once the settings are gone, the closures answer with the local engine, no language and AI
    // off, so a late job is not steered to the cloud by them.
    const QPointer<AppSettings> settings(&m_settings);
    m_noteActions = std::make_unique<NoteActions>(NoteActions::Services{
        *m_database, m_router, *m_utilityEnhancer, vocabulary, clean,
        [settings] { return settings ? settings->sttEngine() : STTEngine::local; },
        [settings] { return settings ? settings->transcriptionLanguage() : std::nullopt; },
        [settings] { return settings && settings->aiEnabled(); }, notesChanged});
    const std::weak_ptr<bool> alive = m_alive;
    // The same queue class as m_fileQueue, but wired to write notes and to ask for a title by the
    // note's id. m_noteActions has to exist before, since ensureNoteTitle() uses it without a
    // test.
    m_noteImportQueue = std::make_unique<FileTranscriptionQueue>(FileTranscriptionWiring::notes(
        m_settings, m_router, vocabulary, clean, m_database, notesChanged, [this, alive](QUuid id) {
            if (!alive.expired())
                ensureNoteTitle(id);
        }));
}

// Titles come from the note actions, which the notes belong to; their
// place is here.
void AppState::ensureNoteTitle(QUuid id)
{
    // Nobody waits for the title here, so an import does not depend on how long titling takes or
    // whether it succeeds.
    auto titling = m_noteActions->ensureTitle(id);
    Q_UNUSED(titling);
}

void AppState::stopTake(const char *reason)
{
    qCInfo(Log::audio(), "%s", reason);
    // The same stop the recorder panel asks for, so a take ended by a fault takes the usual path.
    // The handle is dropped, as no caller waits for the end.
    auto stopping = m_dictation->stop();
    Q_UNUSED(stopping);
}

void AppState::setDebugCommand(std::optional<DebugCommand> command)
{
    // An equal value emits nothing. To have the same command announced twice, the value has to go
    // back to empty in between.
    if (command == m_debugCommand)
        return;
    // Stored before the signal, so a slot that reads the command finds the new one.
    m_debugCommand = std::move(command);
    Q_EMIT debugCommandChanged();
}

// Works without an AppState, on whatever settings and enhancer it is given. Both are held by
// reference across the wait, so they must outlive the task; prompt and text belong to the
// coroutine itself.
QCoro::Task<std::optional<QString>> AppState::distill(const AppSettings &settings,
                                                      TextEnhancing &enhancer, QString prompt,
                                                      QString text)
{
    // Read once, before the request. Switching AI off during the wait does not stop a request
    // already sent.
    if (!settings.aiEnabled())
        co_return std::nullopt;
    auto running = enhancer.enhance(std::move(text),
                                    EnhancementJob{std::move(prompt), AIModeKind::rewrite, 15s});
    const EnhancementOutcome outcome = co_await running;
    // Each outcome without enhanced text ends as an empty optional, the same answer as with AI
    // switched off, so a caller cannot tell the two apart.
    if (const auto *enhanced = outcome.asEnhanced())
        co_return enhanced->text;
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AppState::distill(QString prompt, QString text)
{
    // Not a coroutine itself: it passes on the task of the overload above, bound to the state's
    // own settings and utility enhancer.
    return distill(m_settings, *m_utilityEnhancer, std::move(prompt), std::move(text));
}
