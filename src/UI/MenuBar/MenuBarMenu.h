#pragma once

#include "Audio/AudioDevices.h"
#include "Audio/AudioInputSelection.h"
#include "Dictation/DictationPhase.h"
#include "Enhancement/AIMode.h"
#include "Hotkeys/GlobalChords.h"
#include "Hotkeys/Hotkey.h"
#include "Meetings/MeetingRecorder.h"
#include "UI/Main/MainSection.h"
#include "UI/MenuBar/MenuBarEntry.h"

#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QUuid>

#include <functional>
#include <optional>

class QMenu;
class ToastPresenting;

// The tray menu, top to bottom: dictation, meeting, voice note, copy, the
// microphone and AI mode submenus, the window, updates, settings, the
// tray-only switch, the login item and quit. A pure function of what the
// application shows now; the tray rebuilds it whenever that changes.
namespace MenuBarMenu {

// Everything the menu reads, copied when it is built.
struct State
{
    DictationPhase dictation = DictationPhase::idle;
    MeetingRecorder::Phase::Kind meeting = MeetingRecorder::Phase::Kind::idle;
    bool meetingIsStarting = false;
    // The hotkey the tap holds, else the stored one, else the default.
    Hotkey hotkey;
    bool meetingsShortcut = true;
    bool notesShortcut = true;
    GlobalChords chords = GlobalChords::standard();
    AudioInputSelection microphone = AudioInputSelection::systemDefault();
    QList<AudioDevices::Input> inputs;
    bool aiEnabled = false;
    QUuid activeModeID;
    QList<AIMode> modes;
    bool updaterConfigured = false;
    bool updaterStarted = false;
    bool canCheckNow = false;
    bool menuBarOnly = false;
    bool launchesAtLogin = false;
    bool loginItemUnavailable = false;
};

// What the entries do; each runs on the main thread and may be empty.
struct Actions
{
    std::function<void()> startDictation;
    std::function<void()> stopDictation;
    std::function<void()> toggleMeeting;
    std::function<void()> toggleVoiceNote;
    std::function<void()> copyLastTranscript;
    std::function<void(const AudioInputSelection &)> selectMicrophone;
    // Nothing switches AI off; a mode id makes it active and switches AI on.
    std::function<void(std::optional<QUuid>)> selectMode;
    std::function<void(MainSection)> openMain;
    // A left click on the icon: the main window back, on the page it shows.
    std::function<void()> openWindow;
    std::function<void()> checkForUpdates;
    std::function<void(bool)> setMenuBarOnly;
    std::function<void(bool)> setLaunchAtLogin;
    std::function<void()> quit;
};

// "Rozpocznij dyktowanie (Prawy Alt)" for the default hotkey.
QString startTitle(const Hotkey &hotkey);
// A chord in the desktop's names and order: "Ctrl+Alt+Super+M".
QString hint(const QKeySequence &shortcut);
// The key sequence of a global chord, empty for a key Qt cannot name.
QKeySequence sequence(const GlobalShortcut::Combo &chord);
QList<MenuBarEntry> entries(const State &state, const Actions &actions);
QList<MenuBarEntry> microphoneEntries(const State &state, const Actions &actions);
QList<MenuBarEntry> modeEntries(const State &state, const Actions &actions);

// Entry 4: the newest completed dictation's text onto the clipboard, or
// the toast "Historia jest pusta." when there is none (the clipboard is
// left alone then). Over a temporary store the history is not empty, only
// out of reach, and the toast says so.
QCoro::Task<void> copyLastTranscript(QFuture<std::optional<QString>> lastCompletedText,
                                     std::function<void(const QString &)> copy,
                                     ToastPresenting &toasts, bool storeTemporary);

// Replaces the menu's content with `entries`; submenus are owned by `menu`,
// which also draws the chords as hint() names them.
void fill(QMenu &menu, const QList<MenuBarEntry> &entries);

} // namespace MenuBarMenu
