#include "App/MainPages/AccountPanelPage.h"

#include "App/AppLanguage.h"
#include "App/AppState.h"
#include "App/MainPages.h"
#include "UI/Main/Account/AccountSettingsPanel.h"

namespace AccountPanelPage {

QWidget *build(const MainPageSources &sources, QWidget *parent)
{
    return new AccountSettingsPanel(
        {sources.state.account(), AppLocale::current(), sources.context.openUrl}, parent);
}

} // namespace AccountPanelPage
