#include "App/MainPages/MainPageBuilders.h"

#include "App/MainPages.h"
#include "App/MainPages/SettingsPageWiring.h"
#include "UI/Main/Settings/SettingsView.h"

QWidget *MainPageBuilders::settings(const MainPageSources &sources)
{
    SettingsPageServices services = SettingsPageWiring::services(sources.state);
    // The account panel (top of the basic level) and the meetings rows (of
    // the level shown) come from their own pages; until they are wired here
    // their places stay empty.
    services.accountPanel = {};
    services.meetingsPanel = {};
    return new SettingsView(sources.context, std::move(services));
}
