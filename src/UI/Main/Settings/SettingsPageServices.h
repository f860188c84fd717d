#pragma once

#include "Hotkeys/Hotkey.h"
#include "UI/Main/Settings/SessionWaysRow.h"
#include "UI/Main/SettingsAnchor.h"
#include "UI/Main/SettingsLevel.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AudioDevices;
class QObject;
class QWidget;
class UserDefaults;

// Calls `changed` whenever the watched value changes, for as long as
// `context` lives.
using SettingsWatch = std::function<void(QObject *context, std::function<void()> changed)>;

// The login item as the launch-at-login row shows it.
struct LoginItemState
{
    bool enabled = false;
    // Not found and the binary outside the installed prefixes.
    bool unavailable = false;
    std::optional<QString> lastError;
    bool operator==(const LoginItemState &) const = default;
};

struct LoginItemService
{
    std::function<LoginItemState()> state;
    // Writes or removes the autostart entry; the state then says how it went.
    std::function<void(bool enabled)> setEnabled;
    // Reads the entry again.
    std::function<void()> refresh;
    SettingsWatch watch;
};

// The update checker as the updates row shows it.
struct UpdatesState
{
    bool isConfigured = false;
    QString versionLine;
    bool isStarted = false;
    bool canCheckNow = false;
    bool automaticChecks = false;
    bool operator==(const UpdatesState &) const = default;
};

struct UpdatesService
{
    std::function<UpdatesState()> state;
    // Nothing before the checker started.
    std::function<void()> checkNow;
    std::function<void(bool on)> setAutomaticChecks;
    SettingsWatch watch;
};

// A place another part of the application asked the page to show.
struct SettingsAnchorRequests
{
    std::function<std::optional<SettingsAnchor>()> pending;
    // Clears the request.
    std::function<void()> consume;
    SettingsWatch watch;
};

// The interface language: where the choice is kept and what it is compared
// with.
struct AppLanguageServices
{
    UserDefaults &defaults;
    // The suite that holds the choice; none: nowhere (reads as the system).
    std::optional<QString> domain;
    QStringList systemLanguages;
    QString runningCode;
    // A dictation take or a meeting recording runs (a relaunch would cut it).
    std::function<bool()> isRecording;
    SettingsWatch watchRecording;
};

// What the settings page works with besides the page context. Every object
// outlives the page.
struct SettingsPageServices
{
    AudioDevices &audioDevices;
    // Hands a shortcut (or none, to suspend it) to the dictation key tap.
    std::function<void(std::optional<Hotkey>)> tapHotkey;
    // The texts of the fix-selection and voice-note chords.
    QString fixSelectionChord;
    QString voiceNoteChord;
    AppLanguageServices language;
    LoginItemService loginItem;
    UpdatesService updates;
    SettingsAnchorRequests anchor;
    // The data folder the footer names.
    QString dataDirectory;
    // The account panel at the top of the basic level, made for `parent`;
    // none (or a null answer) leaves the place empty.
    std::function<QWidget *(QWidget *parent)> accountPanel;
    // The meetings settings rows of `level`, made for `parent`; none leaves
    // the place empty.
    std::function<QWidget *(SettingsLevel level, QWidget *parent)> meetingsPanel;
    // How this session gives the shortcut, the typing and the clipboard.
    SessionWaysInfo sessionWays;
};
