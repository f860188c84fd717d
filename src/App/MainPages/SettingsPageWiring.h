#pragma once

#include "UI/Main/Settings/SettingsPageServices.h"

class AppState;
class AppUpdater;
class LaunchAtLogin;
class WindowPresenter;

// The settings page's services over the application's own objects.
namespace SettingsPageWiring {

LoginItemService loginItem(LaunchAtLogin &login);
UpdatesService updates(AppUpdater &updater);
SettingsAnchorRequests anchor(WindowPresenter &presenter);
// The choice in the settings' own suite; recording is a dictation take or
// a meeting recording (also while it starts).
AppLanguageServices language(AppState &state);
// Everything but the account panel and the meetings rows.
SettingsPageServices services(AppState &state);

} // namespace SettingsPageWiring
