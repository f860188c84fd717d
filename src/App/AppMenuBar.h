#pragma once

#include "UI/MenuBar/MenuBarMenu.h"

#include <memory>

class AppState;
class MenuBarItem;

// The tray of an ordinary run, over the application state: what its menu
// reads and what its entries do. Never made in the design preview.
namespace AppMenuBar {

MenuBarMenu::State state(const AppState &app);
// Ends the application: the services stop on the way out.
void quit();
MenuBarMenu::Actions actions(AppState &app);
// The tray icon, rebuilt whenever something it shows changes. `app`
// must outlive it.
std::unique_ptr<MenuBarItem> make(AppState &app);

} // namespace AppMenuBar
