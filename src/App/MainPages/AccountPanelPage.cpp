#include "App/MainPages/AccountPanelPage.h"

#include "App/AppState.h"
#include "App/Base/AppLanguage.h"
#include "App/MainPages.h"
#include "UI/Main/Account/AccountSettingsPanel.h"

namespace AccountPanelPage {

QWidget *build(const MainPageSources &sources, QWidget *parent)
{
    return build(sources.state, sources.context.openUrl, parent);
}

QWidget *build(AppState &state, std::function<void(const QUrl &)> openUrl, QWidget *parent)
{
    return new AccountSettingsPanel({state.account(), AppLocale::current(), std::move(openUrl)},
                                    parent);
}

} // namespace AccountPanelPage
