#include "App/MainPages/MainPageBuilders.h"

#include "App/MainPages.h"
#include "App/MainPages/SettingsPageWiring.h"
#include "UI/Main/Settings/SettingsView.h"

QWidget *MainPageBuilders::settings(const MainPageSources &sources)
{
    return new SettingsView(sources.context, SettingsPageWiring::services(sources.state));
}
