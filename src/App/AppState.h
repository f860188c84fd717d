#pragma once

#include "App/AppStateOverrides.h"
#include "Dictation/DictationController.h"
#include "Dictation/DictationEnvironment.h"
#include "Hotkeys/HotkeyTap.h"
#include "UI/Recorder/ToastCenter.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <mutex>

class AccessibilityWatcher;
class AccountStore;
class AppSettings;
class AudioCapture;
class AudioDevices;
class AudioServer;
class CloudRouter;
class Database;
class DictionaryStore;
class ElevenLabsSTT;
class Enhancer;
class GlobalShortcut;
class HotkeyController;
class HttpSession;
class IdlePasteWatcher;
class KeySynth;
class KeyboardLayout;
class KeyboardLayoutSource;
class KeyEventPosting;
class LevelMeter;
class LivePreview;
class LocalModelStore;
class MeetingSearchIndex;
class Pasteboard;
class RecorderCoordinator;
class RecorderModel;
class RecorderPanelController;
class Sounds;
class StatsTicker;
class SystemMute;
class TextOutput;
class VocabularyLearning;
class WhisperEngine;

// The root of the running application, as far as dictation goes: it owns
// every long-lived object of the road from the shortcut to the pasted text,
// builds them once in a fixed order, and starts and stops the services that
// watch the keyboard. Main thread only.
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

    // Once, after the main window shows: data folders, sweeps, the
    // accessibility watcher with the event tap, and the global shortcuts.
    void startServices();
    // At quit: ends a take, gives the clipboard back, removes the tap and
    // the shortcuts.
    void stopServices();
    bool servicesStarted() const { return m_servicesStarted; }

    // Follows a settings change into the tap, the dictionary and the snapshots.
    void applySettings();
    // Registers or removes the voice-note shortcut after "notes.shortcut".
    void applyNoteShortcut();
    // The voice-note shortcut: starts a note take, stops a running take, or
    // says why it cannot while a take is being processed.
    void toggleVoiceNote();
    static void toggleVoiceNote(RecorderCoordinator &coordinator, ToastPresenting &toasts);

    // The window that openModels and openNote bring forward.
    void setMainWindow(QWidget *window);

    AppSettings &settings() const { return m_settings; }
    DictationController &dictation() const { return *m_dictation; }
    HotkeyTap &hotkeyTap() const { return *m_tap; }
    HotkeyController &hotkeyController() const { return *m_hotkeys; }
    AccessibilityWatcher &accessibility() const { return *m_accessibility; }
    TextOutput &output() const { return *m_output; }
    Database &database() const { return *m_database; }
    MeetingSearchIndex &searchIndex() const { return *m_searchIndex; }
    DictionaryStore &dictionary() const { return *m_dictionary; }
    RecorderModel &recorderModel() const { return *m_recorderModel; }
    RecorderPanelController &recorderPanel() const { return *m_recorderPanel; }
    ToastCenter &toasts() const { return *m_toasts; }
    StatsTicker &stats() const { return *m_stats; }
    const GlobalShortcut *noteShortcut() const { return m_noteShortcut.get(); }
    // False when the store could not be opened and memory serves instead.
    bool persistsHistory() const { return !m_storeIsFallback; }

private:
    void buildAudio();
    void buildSpeech();
    void buildCloud();
    void buildStore();
    std::optional<QString> searchIndexPath() const;
    void buildOutput();
    void buildRecorder();
    void buildDictation();
    void buildHotkeys();
    DictationEnvironment makeEnvironment();
    // Whether the on-device engine has its model loaded; safe after the engine is gone.
    std::function<bool()> localModelReady() const;
    void observeSettings();
    void installTap();
    void runSweeps();
    void prepareSearchIndex();
    void openMainWindow(const char *section);
    void stopTake(const char *reason);

    AppSettings &m_settings;
    AppStateOverrides m_overrides;
    std::shared_ptr<Snapshots> m_snapshots;

    std::unique_ptr<StatsTicker> m_stats;
    std::shared_ptr<LevelMeter> m_levelMeter;
    std::shared_ptr<AudioServer> m_audioServer;
    std::unique_ptr<AudioCapture> m_capture;
    std::unique_ptr<AudioDevices> m_devices;
    std::unique_ptr<SystemMute> m_systemMute;
    std::unique_ptr<Sounds> m_sounds;
    std::shared_ptr<WhisperEngine> m_engine;
    std::unique_ptr<LocalModelStore> m_modelStore;

    std::shared_ptr<KeyStore> m_keyStore;
    std::unique_ptr<AccountStore> m_accountStore;
    std::unique_ptr<CloudRouter> m_cloudRouter;
    std::unique_ptr<ElevenLabsSTT> m_elevenLabs;
    std::unique_ptr<HttpSession> m_llmSession;
    std::unique_ptr<Enhancer> m_enhancer;
    std::shared_ptr<TranscriptionRouting> m_router;
    std::unique_ptr<LivePreview> m_livePreview;

    std::unique_ptr<DictionaryStore> m_dictionary;
    std::shared_ptr<MeetingSearchIndex> m_searchIndex;
    std::shared_ptr<Database> m_database;
    bool m_storeIsFallback = false;

    std::unique_ptr<Pasteboard> m_pasteboard;
    std::unique_ptr<KeyEventPosting> m_keyPoster;
    std::unique_ptr<KeyboardLayoutSource> m_layoutSource;
    std::unique_ptr<KeyboardLayout> m_keyboardLayout;
    std::unique_ptr<KeySynth> m_keySynth;
    std::unique_ptr<TextOutput> m_output;

    std::unique_ptr<RecorderModel> m_recorderModel;
    std::unique_ptr<RecorderPanelController> m_recorderPanel;
    std::unique_ptr<ToastCenter> m_toasts;
    std::unique_ptr<VocabularyLearning> m_learning;
    std::unique_ptr<IdlePasteWatcher> m_pasteWatcher;
    std::unique_ptr<AccessibilityWatcher> m_accessibility;

    std::unique_ptr<HotkeyTap> m_tap;
    HotkeyRelay m_relay;
    std::unique_ptr<DictationController> m_dictation;
    std::unique_ptr<HotkeyController> m_hotkeys;
    std::unique_ptr<GlobalShortcut> m_noteShortcut;

    QPointer<QWidget> m_mainWindow;
    bool m_servicesStarted = false;
    bool m_servicesStopped = false;
};
