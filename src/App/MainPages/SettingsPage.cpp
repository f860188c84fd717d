#include "App/MainPages/MainPageBuilders.h"

#include "App/AppState.h"
#include "App/MainPages.h"
#include "App/MainPages/AccountPanelPage.h"
#include "App/MainPages/MeetingsSettingsPanelPage.h"
#include "App/MainPages/SettingsPageWiring.h"
#include "UI/Main/Settings/SettingsView.h"

QWidget *MainPageBuilders::settings(const MainPageSources &sources)
{
    SettingsPageServices services = SettingsPageWiring::services(sources.state);
    // The account panel (top of the basic level) and the meetings rows (of
    // the level shown) come from their own pages, built when the view asks:
    // `sources` lives only while this runs, the state for the whole run.
    AppState &state = sources.state;
    services.accountPanel = [&state, openUrl = sources.context.openUrl](QWidget *parent) {
        return AccountPanelPage::build(state, openUrl, parent);
    };
    services.meetingsPanel = [&state, environment = sources.previewEnvironment](SettingsLevel level,
                                                                                QWidget *parent) {
        return MeetingsSettingsPanelPage::build(state, environment, level, parent);
    };
    return new SettingsView(sources.context, std::move(services));
}
