/*
 * Builds the set of references and callbacks through which onboarding reaches a running AppState.
 * Settings, watchers and stores go in as they are, while phase, clipboard count and shortcuts
 * become closures that ask the state again on each call.
 */
#include "App/OnboardingWiring.h"

#include "App/AppState.h"
#include "App/Base/AppLanguage.h"
#include "App/Settings/AppSettings.h"
#include "Output/Pasteboard.h"
#include "Platform/Accessibility/AccessibilityWatcher.h"
#include "Support/Settings/UserDefaults.h"

namespace OnboardingWiring {

Hotkey effectiveHotkey(const AppState &state)
{
    return state.settings().hotkey();
}

Hotkey defaultHotkey(const AppState &state)
{
    return state.settings().defaultHotkey();
}

OnboardingServices services(AppState &state)
{
    AppSettings &settings = state.settings();
    DictationController &dictation = state.dictation();
    HotkeyTap &tap = state.hotkeyTap();
    // The entries are positional, so their order must match OnboardingServices. The closures hold
    // references into `state`, which must outlive the result. The system languages and the design
    // preview flag are read once, here.
    return {settings, state.accessibility(), state.permissions(), state.oldAppDetector(),
            state.modelStore(), state.speechDetectorStatus(), state.keyStore(), settings.defaults(),
            AppLanguages::systemLanguages(), [&dictation] { return dictation.phase(); },
            [&dictation](QObject *context, std::function<void()> changed) {
                // `context` bounds the connection: it ends when that object is destroyed. The new
                // phase is dropped, so the callback has to ask for it.
                return QObject::connect(&dictation, &DictationController::phaseChanged, context,
                                        [changed](DictationPhase) { changed(); });
            },
            [&state] { return state.pasteboard().changeCount(); },
            [&state] { return effectiveHotkey(state); }, [&state] { return defaultHotkey(state); },
            [&tap](std::optional<Hotkey> hotkey) { tap.setHotkey(hotkey); },
            [&state] { state.ensureHotkeyTap(); }, [&state] { state.relaunchForLanguage(); },
            // Guarded: nothing while anything records.
            [&state] { state.relaunchForPermission(); },
            &AccessibilityWatcher::accessibilityBusEnabled,
            [](SettingsPages::Page page) { return SettingsPages::open(page); },
            state.isDesignPreview(), state.sessionWaysInfo()};
}

} // namespace OnboardingWiring
