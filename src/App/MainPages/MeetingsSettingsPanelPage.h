#pragma once

#include "UI/Main/SettingsLevel.h"
#include "UI/Meetings/MeetingsSettingsPanel.h"

class AppState;
class QProcessEnvironment;
class QWidget;
struct MainPageSources;

// The meetings rows of the settings page, over the application state. The
// widget is a MeetingsSettingsPanel: setLevel() switches its row set.
namespace MeetingsSettingsPanelPage {

QWidget *build(const MainPageSources &sources, QWidget *parent);
// The services of the panel over `state`; `previewEnvironment` is the design
// preview's (null in a normal run). The caller gives `recorder` its owner.
MeetingsSettingsServices services(AppState &state, const QProcessEnvironment *previewEnvironment);
QWidget *build(const MainPageSources &sources, SettingsLevel level, QWidget *parent);
// The same over the state alone, for a host that builds it later.
QWidget *build(AppState &state, const QProcessEnvironment *previewEnvironment, SettingsLevel level,
               QWidget *parent);

} // namespace MeetingsSettingsPanelPage
