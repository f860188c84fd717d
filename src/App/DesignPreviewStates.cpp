#include "App/DesignPreviewStates.h"

#include "App/AppMenuBar.h"
#include "App/AppState.h"
#include "App/DesignPreviewData.h"
#include "App/DesignPreviewRunner.h"
#include "App/Permissions.h"
#include "Transcription/LocalModelStore.h"
#include "UI/Glass/GlassPlainButton.h"
#include "UI/Main/MainSidebar.h"
#include "UI/Main/MainView.h"
#include "UI/Main/SupportCard.h"
#include "UI/MenuBar/MenuBarMenu.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>

#include <map>

namespace DesignPreviewStates {
namespace {

LocalModelStore &modelStore(DesignPreviewRunner &runner)
{
    return runner.state().appState->modelStore();
}

// Accessibility missing after a request (with the relaunch hint), the old
// edition running and the model downloading: every banner at once.
void allBanners(DesignPreviewRunner &runner)
{
    runner.setPreviewTrust(false);
    runner.permissions().requestAccessibility();
    runner.setPreviewOldApps(true);
    modelStore(runner).pinStatus(LocalModelStore::Status::downloading(0.42));
    QCoreApplication::processEvents();
}

void modelMissing(DesignPreviewRunner &runner)
{
    modelStore(runner).pinStatus(LocalModelStore::Status::missing());
}

// Three presses of the down arrow in the focused page column.
void sidebarKeys(DesignPreviewRunner &runner)
{
    MainView *view = runner.mainView();
    if (!view)
        return;
    QWidget *column = view->sidebar()->column();
    column->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(column, &press);
    }
}

// The tray's menu over the preview's sample state, drawn open inside the
// window (the preview has no tray icon and never starts the updater).
void trayMenu(DesignPreviewRunner &runner)
{
    QWidget *window = runner.window();
    if (!window)
        return;
    AppState &app = *runner.state().appState;
    auto *menu = new QMenu(window);
    menu->setObjectName(QStringLiteral("design-preview-tray-menu"));
    // A child, not a popup: it stays open and is part of the window's picture.
    menu->setWindowFlags(Qt::Widget);
    MenuBarMenu::fill(*menu, MenuBarMenu::entries(AppMenuBar::state(app), {}));
    menu->adjustSize();
    menu->move(window->width() - menu->width() - 24, 24);
    menu->show();
    menu->raise();
}

void supportCardClosed(DesignPreviewRunner &runner)
{
    if (MainView *view = runner.mainView())
        view->sidebar()->supportCard()->closeButton()->click();
}

const std::map<QString, Step> &steps()
{
    static const std::map<QString, Step> table{
        {QStringLiteral("banners-all"), allBanners},
        {QStringLiteral("banner-model-missing"), modelMissing},
        {QStringLiteral("sidebar-keys"), sidebarKeys},
        {QStringLiteral("support-card-closed"), supportCardClosed},
        {QStringLiteral("tray-menu"), trayMenu},
    };
    return table;
}

} // namespace

std::optional<Step> find(const QString &name)
{
    const auto found = steps().find(name);
    if (found == steps().end())
        return std::nullopt;
    return found->second;
}

QStringList names()
{
    QStringList all;
    for (const auto &[name, step] : steps())
        all.append(name);
    return all;
}

} // namespace DesignPreviewStates
