#pragma once

class QWidget;
struct MainPageSources;

// The account panel of the settings page, over the application's account
// store: the settings page places it at the top of its basic level.
namespace AccountPanelPage {

QWidget *build(const MainPageSources &sources, QWidget *parent = nullptr);

} // namespace AccountPanelPage
