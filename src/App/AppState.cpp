#include "App/AppState.h"

#include "Account/AccountClient.h"
#include "Account/AccountSettings.h"
#include "Account/AccountStore.h"
#include "Account/CloudRouter.h"
#include "App/AppPaths.h"
#include "App/AppSettings.h"
#include "Audio/AudioCapture.h"
#include "Audio/AudioDevices.h"
#include "Audio/AudioLog.h"
#include "Audio/LevelMeter.h"
#include "Audio/Sounds.h"
#include "Audio/SystemMute.h"
#include "Data/Database.h"
#include "Dictation/DictationController.h"
#include "Enhancement/Enhancer.h"
#include "Enhancement/OpenRouterClient.h"
#include "Enhancement/ReasoningPolicy.h"
#include "Hotkeys/AccessibilityWatcher.h"
#include "Hotkeys/GlobalShortcut.h"
#include "Hotkeys/HotkeyController.h"
#include "Learning/VocabularyLearning.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Networking/HTTP.h"
#include "Networking/KeyStore.h"
#include "Output/KeySynth.h"
#include "Output/KeyboardLayout.h"
#include "Output/TextOutput.h"
#include "Platform/Audio/PulseAudioServer.h"
#include "Platform/Clipboard/QtClipboardPasteboard.h"
#include "Platform/Input/Uptime.h"
#include "Platform/Input/X11HotkeyService.h"
#include "Platform/Input/XTestKeyPoster.h"
#include "Platform/Input/XkbLayoutSource.h"
#include "Platform/Keychain/QtKeychainStorage.h"
#include "Text/DictionaryStore.h"
#include "Transcription/ElevenLabsSTT.h"
#include "Transcription/LivePreview.h"
#include "Transcription/LocalModelStore.h"
#include "Transcription/TranscriptionRouter.h"
#include "Transcription/WhisperEngine.h"
#include "UI/Recorder/RecorderModel.h"
#include "UI/Recorder/RecorderPanelController.h"
#include "UI/Recorder/ToastCenter.h"

#include <QProcessEnvironment>

using namespace std::chrono_literals;

AppState::AppState(AppSettings &settings, AppStateOverrides overrides, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_overrides(std::move(overrides))
    , m_snapshots(std::make_shared<Snapshots>())
{
    m_stats = std::make_unique<StatsTicker>();
    buildAudio();
    buildSpeech();
    buildCloud();
    buildStore();
    buildOutput();
    buildRecorder();
    buildDictation();
    buildHotkeys();
    applySettings();
    observeSettings();
}

AppState::~AppState()
{
    if (m_servicesStarted)
        stopServices();
}

void AppState::buildAudio()
{
    m_levelMeter = std::make_shared<LevelMeter>();
    m_audioServer = std::make_shared<PulseAudioServer>();
    m_capture = std::make_unique<AudioCapture>(m_levelMeter, m_audioServer);
    AppSettings *settings = &m_settings;
    m_devices = std::make_unique<AudioDevices>(
        m_audioServer, AudioDevices::SelectionStore{[settings] { return settings->micSelection(); },
                                                    [settings](const AudioInputSelection &value) {
                                                        settings->setMicSelection(value);
                                                    }});
    UserDefaults &muteDefaults =
        m_overrides.systemMuteDefaults ? *m_overrides.systemMuteDefaults : m_settings.defaults();
    m_systemMute = std::make_unique<SystemMute>(
        m_audioServer, [settings] { return settings->muteWhileRecording(); }, muteDefaults);
    m_sounds = std::make_unique<Sounds>([settings] { return settings->sounds(); });
}

void AppState::buildSpeech()
{
    m_engine = std::make_shared<WhisperEngine>();
    m_modelStore = std::make_unique<LocalModelStore>(*m_engine);
    m_modelStore->refresh();
    m_livePreview = std::make_unique<LivePreview>(m_engine, 1500ms);
}

void AppState::buildCloud()
{
    m_keyStore = m_overrides.keyStore
                     ? m_overrides.keyStore
                     : KeyStore::forApplication(std::make_shared<QtKeychainStorage>());
    const QUrl accountBase = AccountClient::resolveBaseURL();
    m_accountStore = std::make_unique<AccountStore>(
        AccountClient(accountBase, std::make_shared<HttpSession>(HTTP::accountSession())),
        m_keyStore, std::make_shared<UserDefaultsAccountSettings>(m_settings.defaults()));
    AccountStore *account = m_accountStore.get();
    m_cloudRouter = std::make_unique<CloudRouter>(
        m_keyStore, [account](CloudRouter::Budget budget) { return account->relayToken(budget); },
        accountBase, OpenRouterClient::defaultBaseURL(), ElevenLabsSTT::apiBaseURL());

    const CloudRouter router = *m_cloudRouter;
    const std::shared_ptr<Snapshots> snapshots = m_snapshots;
    m_elevenLabs = std::make_unique<ElevenLabsSTT>(
        std::make_shared<HttpSession>(HTTP::uploadSession()),
        [router, snapshots] { return router.sttCredential(3s, snapshots->sttVelmora.get()); },
        [] { return std::make_shared<HttpSession>(HTTP::uploadSession()); });

    m_llmSession = std::make_unique<HttpSession>(HTTP::llmSession());
    const auto readCache = m_settings.openRouterModelsCacheReader();
    m_enhancer = std::make_unique<Enhancer>(
        OpenRouterClient(),
        [router, snapshots](Enhancer::Duration budget) {
            return router.aiRoute(budget, snapshots->aiModel.get(), snapshots->aiVelmora.get());
        },
        [readCache](const QString &model) { return ReasoningPolicy::lookup(model, readCache()); },
        m_llmSession.get(), 3s, 2048);

    if (m_overrides.router) {
        m_router = m_overrides.router;
        return;
    }
    const ElevenLabsSTT *cloud = m_elevenLabs.get();
    m_router = std::make_shared<TranscriptionRouter>(
        m_engine, [] { return WhisperEngine::isDownloaded(); }, localModelReady(),
        [cloud](STTRequest request, std::stop_token cancel) {
            return cloud->transcribe(std::move(request), std::move(cancel));
        },
        90s);
}

std::function<bool()> AppState::localModelReady() const
{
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
    if (!container) {
        Store::Opened opened = Store::makeContainer(AppPaths::storeURL());
        container = std::move(opened.container);
        m_storeIsFallback = opened.isFallback;
    }
    m_searchIndex = std::make_shared<MeetingSearchIndex>(searchIndexPath(), false);
    m_database = std::make_shared<Database>(std::move(container), m_searchIndex);
}

// The index follows the store: beside the real store file, in memory beside
// an injected store unless a test names a file for it.
std::optional<QString> AppState::searchIndexPath() const
{
    if (m_overrides.searchIndexURL)
        return m_overrides.searchIndexURL;
    if (m_overrides.modelContainer)
        return std::nullopt;
    return AppPaths::searchIndexURL();
}

void AppState::buildOutput()
{
    m_pasteboard = std::make_unique<QtClipboardPasteboard>();
    m_keyPoster = std::make_unique<XTestKeyPoster>();
    m_layoutSource = std::make_unique<XkbLayoutSource>();
    m_keyboardLayout = std::make_unique<KeyboardLayout>(*m_layoutSource);
    m_accessibility = std::make_unique<AccessibilityWatcher>(m_overrides.pinnedAccessibilityTrust);
    AccessibilityWatcher *trust = m_accessibility.get();
    m_keySynth = std::make_unique<KeySynth>(*m_keyPoster, *m_keyboardLayout,
                                            [trust] { return trust->isTrusted(); });
    KeySynth *synth = m_keySynth.get();
    m_output = std::make_unique<TextOutput>(*m_pasteboard, [synth] { return synth->postPaste(); });
}

void AppState::buildRecorder()
{
    m_recorderModel = std::make_unique<RecorderModel>();
    m_recorderPanel = std::make_unique<RecorderPanelController>(*m_recorderModel);
    const QPointer<RecorderPanelController> panel(m_recorderPanel.get());
    m_toasts = std::make_unique<ToastCenter>(*m_sounds, [panel]() -> std::optional<QRect> {
        return panel ? panel->frame() : std::nullopt;
    });
    m_learning = std::make_unique<VocabularyLearning>(m_settings, *m_dictionary, *m_toasts);
    m_pasteWatcher = std::make_unique<IdlePasteWatcher>();
}

void AppState::buildDictation()
{
    m_tap = std::make_unique<HotkeyTap>([this](HotkeyEvent event) { m_relay.handle(event); });
    m_tap->setHotkey(m_settings.hotkey());
    m_dictation = std::make_unique<DictationController>(makeEnvironment());
    m_recorderModel->follow(*m_dictation);
    connect(m_recorderModel.get(), &RecorderModel::stopRequested, m_dictation.get(),
            &DictationController::stop);
    // The capture calls both from the sound server's thread.
    const auto onMainThread = [this](const char *reason) {
        return [this, reason] {
            QMetaObject::invokeMethod(this, [this, reason] { stopTake(reason); });
        };
    };
    m_capture->setOnDeviceDied(onMainThread("Input device died, stopping the take"));
    // The stop then fails with the write error, which the user sees.
    m_capture->setOnTakeFailed(onMainThread("Take file could not be written, stopping the take"));
}

void AppState::buildHotkeys()
{
    RecorderPanelController *panel = m_recorderPanel.get();
    m_hotkeys = std::make_unique<HotkeyController>(
        *m_dictation, *m_toasts, [panel] { return panel->isVisible(); }, &systemUptime,
        m_overrides.hotkeyDurations.value_or(HotkeyDurations{}));
    m_relay.controller = [this]() -> HotkeyEventHandling * { return m_hotkeys.get(); };
}

void AppState::stopTake(const char *reason)
{
    qCInfo(Log::audio(), "%s", reason);
    auto stopping = m_dictation->stop();
    Q_UNUSED(stopping);
}

void AppState::setMainWindow(QWidget *window)
{
    m_mainWindow = window;
}
