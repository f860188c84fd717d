#pragma once

#include <functional>

class AppState;
class QUrl;
class QWidget;
struct MainPageSources;

// The account panel of the settings page, over the application's account
// store: the settings page places it at the top of its basic level.
namespace AccountPanelPage {

QWidget *build(const MainPageSources &sources, QWidget *parent = nullptr);
// The same over the state alone, for a host that builds it later.
QWidget *build(AppState &state, std::function<void(const QUrl &)> openUrl,
               QWidget *parent = nullptr);

} // namespace AccountPanelPage
