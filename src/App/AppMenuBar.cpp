/*
 * Binds the tray to the application state in both directions. state() copies what the menu shows
 * into a plain value, actions() returns closures that act on the state, and make() gives both to
 * the tray item and connects the change signals. make() passes state() on as a function and not as
 * a value, so the signals carry no data to the menu: they only ask for a rebuild.
 */
#include "App/AppMenuBar.h"

#include "App/AppState.h"
#include "App/AppUpdater.h"
#include "App/LaunchAtLogin.h"
#include "App/Settings/AppSettings.h"
#include "App/WindowPresenter.h"
#include "Audio/AudioDevices.h"
#include "Data/Database.h"
#include "Meetings/MeetingRecorder.h"
#include "Output/TextOutput.h"
#include "UI/MenuBar/MenuBarItem.h"

#include <QCoreApplication>
#include <QPointer>

namespace AppMenuBar {

namespace {

// Runs a task the menu does not wait for.
template<typename Task>
void detach(Task task)
{
    // The task object goes away at the end of this call. A QCoro task starts when it is called and
    // runs on without its handle, so the work still finishes; its result reaches nobody here.
    Q_UNUSED(task);
}

} // namespace

MenuBarMenu::State state(const AppState &app)
{
    const AppSettings &settings = app.settings();
    MenuBarMenu::State state;
    state.dictation = app.dictation().phase();
    state.meeting = app.meetingRecorder().phase().kind;
    state.meetingIsStarting = app.meetingRecorder().isStarting();
    // The tap has no hotkey while the user records a new one. The menu then falls back to the
    // saved hotkey.
    state.hotkey = app.hotkeyTap().state().hotkey.value_or(settings.hotkey());
    state.meetingsShortcut = settings.meetingsShortcut();
    state.notesShortcut = settings.notesShortcut();
    state.chords = app.chords();
    state.microphone = settings.micSelection();
    state.inputs = app.audioDevices().inputs();
    state.aiEnabled = settings.aiEnabled();
    state.activeModeID = settings.activeMode().id;
    state.modes = settings.aiModes();
    state.updaterConfigured = app.updater().isConfigured();
    state.updaterStarted = app.updater().isStarted();
    state.canCheckNow = app.updater().canCheckNow();
    state.menuBarOnly = settings.menuBarOnly();
    state.launchesAtLogin = app.launchAtLogin().isEnabled();
    state.loginItemUnavailable = app.launchAtLogin().isUnavailable();
    return state;
}

MenuBarMenu::Actions actions(AppState &app)
{
    // The closures may be kept longer than the state. QPointer turns null when the state is
    // destroyed, and each closure that uses it tests it first.
    const QPointer<AppState> self(&app);
    MenuBarMenu::Actions actions;
    actions.startDictation = [self] {
        if (self)
            detach(self->dictation().start(TakeDestination{}));
    };
    actions.stopDictation = [self] {
        if (self)
            detach(self->dictation().stop());
    };
    actions.toggleMeeting = [self] {
        if (self)
            self->toggleMeetingRecording();
    };
    actions.toggleVoiceNote = [self] {
        if (self)
            self->toggleVoiceNote();
    };
    actions.copyLastTranscript = [self] {
        if (!self)
            return;
        TextOutput *output = &self->output();
        detach(MenuBarMenu::copyLastTranscript(
            self->database().lastCompletedText(),
            [output](const QString &text) { output->copy(text); }, self->toasts(),
            self->storeIsFallback()));
    };
    actions.selectMicrophone = [self](const AudioInputSelection &selection) {
        if (self)
            self->audioDevices().setSelection(selection);
    };
    actions.selectMode = [self](std::optional<QUuid> id) {
        if (!self)
            return;
        // The mode is stored before AI is switched on, so whoever reacts to the switch already
        // finds the new mode. Without an id only the switch goes off: after picking mode A and
        // then none, A is still the stored mode.
        if (id)
            self->settings().setAiActiveModeID(*id);
        self->settings().setAiEnabled(id.has_value());
    };
    actions.openMain = [self](MainSection section) {
        if (self)
            self->windowPresenter().openMain(section);
    };
    actions.openWindow = [self] {
        if (self)
            self->windowPresenter().openMain();
    };
    actions.checkForUpdates = [self] {
        if (self)
            self->updater().checkNow();
    };
    actions.setMenuBarOnly = [self](bool on) {
        if (self)
            self->settings().setMenuBarOnly(on);
    };
    actions.setLaunchAtLogin = [self](bool on) {
        if (self)
            self->launchAtLogin().setEnabled(on);
    };
    actions.quit = &quit;
    return actions;
}

void quit()
{
    // Not QCoreApplication::quit(): the main window only hides on close,
    // which would cancel it.
    QCoreApplication::exit(0);
}

std::unique_ptr<MenuBarItem> make(AppState &app)
{
    // Unlike the actions, the snapshot function holds a bare reference with no guard, which is why
    // the state has to outlive the item.
    auto item = std::make_unique<MenuBarItem>([&app] { return state(app); }, actions(app));
    MenuBarItem *tray = item.get();
    // The item is also the context object of the connections below. Qt drops them when it is
    // destroyed, so this bare pointer is not used by a late signal.
    const auto rebuild = [tray] { tray->scheduleRebuild(); };
    const AppSettings *settings = &app.settings();
    QObject::connect(&app.dictation(), &DictationController::phaseChanged, tray, rebuild);
    QObject::connect(&app.meetingRecorder(), &MeetingRecorder::phaseChanged, tray, rebuild);
    QObject::connect(&app.meetingRecorder(), &MeetingRecorder::isStartingChanged, tray, rebuild);
    // A new field in state() that can change while the menu exists needs its signal connected too,
    // or the menu keeps showing the old value. The list takes signals of one and the same member
    // type; one with other parameters needs a connect of its own.
    for (const auto signal :
         {&AppSettings::hotkeyChanged, &AppSettings::meetingsShortcutChanged,
          &AppSettings::notesShortcutChanged, &AppSettings::micSelectionChanged,
          &AppSettings::aiEnabledChanged, &AppSettings::aiModesChanged,
          &AppSettings::aiActiveModeIDChanged, &AppSettings::menuBarOnlyChanged})
        QObject::connect(settings, signal, tray, rebuild);
    QObject::connect(&app.audioDevices(), &AudioDevices::inputsChanged, tray, rebuild);
    QObject::connect(&app.updater(), &AppUpdater::isStartedChanged, tray, rebuild);
    QObject::connect(&app.updater(), &AppUpdater::canCheckNowChanged, tray, rebuild);
    QObject::connect(&app.launchAtLogin(), &LaunchAtLogin::statusChanged, tray, rebuild);
    return item;
}

} // namespace AppMenuBar
