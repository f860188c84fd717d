#pragma once

#include "Audio/SettingsPages.h"
#include "Dictation/DictationPhase.h"
#include "Hotkeys/Hotkey.h"
#include "UI/Main/Settings/SessionWaysRow.h"

#include <QMetaObject>
#include <QStringList>

#include <functional>
#include <optional>

class AccessibilityWatcher;
class AppSettings;
class KeyStore;
class LocalModelStore;
class OldAppDetector;
class Permissions;
class QObject;
class SpeechDetectorStatus;
class UserDefaults;

// What the onboarding window works with, handed in by the application (or
// the design preview): references that outlive the window, and closures for
// what lives above the interface. Main thread only, except where noted.
struct OnboardingServices
{
    AppSettings &settings;
    // The key watch and the synthetic paste (XInput2 and XTest).
    AccessibilityWatcher &accessibility;
    // The microphone; its state comes from the sound server.
    Permissions &permissions;
    OldAppDetector &oldApps;
    LocalModelStore &modelStore;
    SpeechDetectorStatus &speechDetector;
    KeyStore &keyStore;
    // Where the interface language choice is kept, and the session's list
    // of languages it is compared with.
    UserDefaults &languageDefaults;
    QStringList systemLanguages;

    // The dictation take's phase, and a way to follow it while `context` lives.
    std::function<DictationPhase()> dictationPhase;
    std::function<QMetaObject::Connection(QObject *context, std::function<void()> changed)>
        watchDictationPhase;
    // The clipboard's change count: it moves on every write by anyone.
    std::function<qint64()> pasteboardChangeCount;
    // The dictation shortcut in force, and the one a new user gets on this
    // keyboard.
    std::function<Hotkey()> hotkey;
    std::function<Hotkey()> defaultHotkey;
    // Hands a shortcut (or none, to suspend it) to the event tap.
    std::function<void(std::optional<Hotkey>)> tapHotkey;
    // Installs the event tap of the dictation shortcut unless it runs.
    std::function<void()> installHotkeyTap;
    // Both refuse while anything records and in the design preview.
    std::function<void()> relaunchForLanguage;
    std::function<void()> relaunch;
    // Whether the accessibility bus is on. Blocking (a D-Bus call): it is
    // called on a worker thread.
    std::function<bool()> accessibilityBusEnabled;
    // Starts the desktop's settings on a page; false when none is known.
    std::function<bool(SettingsPages::Page)> openSettings;
    bool isDesignPreview = false;
    // How this session gives the shortcut, the typing and the clipboard.
    SessionWaysInfo sessionWays;
};
