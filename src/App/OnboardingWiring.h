#pragma once

#include "UI/Onboarding/OnboardingServices.h"

class AppState;

// What the onboarding window reaches of the application state.
namespace OnboardingWiring {

// Over the running application: its settings, watchers and stores, the
// event tap, the guarded relaunch and the desktop's settings programs.
OnboardingServices services(AppState &state);

// The dictation shortcut in force now.
Hotkey effectiveHotkey(const AppState &state);
// The shortcut a new user gets on this keyboard.
Hotkey defaultHotkey(const AppState &state);

} // namespace OnboardingWiring
