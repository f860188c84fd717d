/*
 * Adapts application objects to the services of the settings page, largely as getters that take a
 * snapshot, setters, and watches that tell when to read again. The last function collects these
 * pieces into one struct and leaves two slots empty, which the page's builder fills with the
 * account panel and the meetings rows. The callbacks hold references, so the objects must outlive
 * the page.
 */
#include "App/MainPages/SettingsPageWiring.h"

#include "App/AppState.h"
#include "App/AppUpdater.h"
#include "App/Base/AppLanguage.h"
#include "App/Base/AppPaths.h"
#include "App/LaunchAtLogin.h"
#include "App/Settings/AppSettings.h"
#include "App/WindowPresenter.h"
#include "Dictation/DictationController.h"
#include "Hotkeys/HotkeyTap.h"
#include "Meetings/MeetingRecorder.h"
#include "Support/Settings/UserDefaults.h"

namespace SettingsPageWiring {

namespace {

// Every signal of `source` in `signals` calls `changed` while `context` lives.
template<typename Source, typename... Signals>
SettingsWatch watching(Source &source, Signals... signals)
{
    // The fold makes one connection for each signal, so the three updater signals below give
    // three. The inner lambda takes no arguments and therefore fits signals with any parameters.
    return [&source, signals...](QObject *context, std::function<void()> changed) {
        (QObject::connect(&source, signals, context, [changed] { changed(); }), ...);
    };
}

} // namespace

LoginItemService loginItem(LaunchAtLogin &login)
{
    // The snapshot is put together anew at each call; the watch at the end carries no values and
    // only says that it is time to read again.
    return {[&login] {
                return LoginItemState{login.isEnabled(), login.isUnavailable(), login.lastError()};
            },
            [&login](bool enabled) { login.setEnabled(enabled); },
            [&login] { login.refreshStatus(); },
            watching(login, &LaunchAtLogin::statusChanged, &LaunchAtLogin::lastErrorChanged)};
}

UpdatesService updates(AppUpdater &updater)
{
    return {
        [&updater] {
            // The watch below follows the last three of these five values; the configuration flag
            // and the version line are merely read along with them.
            return UpdatesState{updater.isConfigured(), updater.versionLine(), updater.isStarted(),
                                updater.canCheckNow(), updater.automaticChecks()};
        },
        [&updater] { updater.checkNow(); }, [&updater](bool on) { updater.setAutomaticChecks(on); },
        watching(updater, &AppUpdater::isStartedChanged, &AppUpdater::canCheckNowChanged,
                 &AppUpdater::automaticChecksChanged)};
}

SettingsAnchorRequests anchor(WindowPresenter &presenter)
{
    // Reading and clearing are separate callbacks, so the page decides when a request is done
    // with.
    return {[&presenter] { return presenter.settingsAnchor(); },
            [&presenter] { presenter.setSettingsAnchor(std::nullopt); },
            watching(presenter, &WindowPresenter::settingsAnchorChanged)};
}

AppLanguageServices language(AppState &state)
{
    UserDefaults &defaults = state.settings().defaults();
    DictationController &dictation = state.dictation();
    MeetingRecorder &meetings = state.meetingRecorder();
    // The language lists are read once, here, while recording is asked through a callback, since
    // it can start or end while the page is open.
    return {defaults,
            defaults.suiteName(),
            AppLanguages::systemLanguages(),
            AppLanguages::runningCode(),
            [&state] { return state.isRecordingAnything(); },
            [&dictation, &meetings](QObject *context, std::function<void()> changed) {
                QObject::connect(&dictation, &DictationController::phaseChanged, context,
                                 [changed] { changed(); });
                // watching() only returns a function that connects, so it is called at once with
                // this context. The starting flag is watched beside the phase because a meeting
                // counts as recording while it starts.
                watching(meetings, &MeetingRecorder::phaseChanged,
                         &MeetingRecorder::isStartingChanged)(context, changed);
            }};
}

SettingsPageServices services(AppState &state)
{
    // The callback below passes the hotkey on to the tap as it is, an empty one included.
    HotkeyTap &tap = state.hotkeyTap();
    // The account panel and the meetings rows: the builder's.
    return {state.audioDevices(),
            [&tap](std::optional<Hotkey> hotkey) { tap.setHotkey(hotkey); },
            state.chords().correction.display,
            state.chords().note.display,
            language(state),
            loginItem(state.launchAtLogin()),
            updates(state.updater()),
            anchor(state.windowPresenter()),
            AppPaths::dataDirectory(),
            {},
            {},
            state.sessionWaysInfo()};
}

} // namespace SettingsPageWiring
