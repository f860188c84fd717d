/*
 * Starts a real trayer process on the test display and checks that the icon window made for a
 * MenuBarItem ends up inside it. The icon is found among Qt's top-level widgets, its X parents are
 * walked upwards, and their window classes are searched for trayer's name. The display must have
 * no tray at the start, and trayer must own the tray selection before the MenuBarItem is made.
 * Without the service variable or the trayer executable the test is skipped.
 */
#include "UI/MenuBar/MenuBarItem.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The windows `window` sits in, from its parent up to the root.
QList<Window> ancestors(Display *display, Window window)
{
    QList<Window> chain;
    const Window root = DefaultRootWindow(display);
    Window current = window;
    // The bound keeps the walk finite; a failed query also ends it and leaves the windows found so
    // far.
    for (int depth = 0; depth < 64; ++depth) {
        Window rootReturn = 0, parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, current, &rootReturn, &parent, &children, &count))
            break;
        // XQueryTree allocates the child list on each step, so it has to be freed even though the
        // walk needs just the parent.
        if (children)
            XFree(children);
        // The root itself is left out: icon, A, B, root gives {A, B}, and an icon directly under
        // the root gives an empty list.
        if (parent == root || parent == 0)
            break;
        chain << parent;
        current = parent;
    }
    return chain;
}

QString className(Display *display, Window window)
{
    XClassHint hint{};
    if (!window || !XGetClassHint(display, window, &hint))
        return {};
    const QString name = QString::fromLatin1(hint.res_class ? hint.res_class : "");
    // Xlib allocated both strings; the class was copied into `name` first.
    XFree(hint.res_name);
    XFree(hint.res_class);
    return name;
}

// Qt's XEmbed icon, a small top-level widget of its own. Qt deletes it and
// makes a new one whenever a tray announces itself, which a tray may do
// after the icon was made, so it is looked up afresh, never held across
// events.
QWidget *xembedIcon()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    const auto found = std::find_if(widgets.begin(), widgets.end(), [](const QWidget *widget) {
        return QLatin1String(widget->metaObject()->className()) ==
               QLatin1String("QSystemTrayIconSys");
    });
    return found == widgets.end() ? nullptr : *found;
}

TEST(MenuBarXEmbed, DocksIntoAnXEmbedTray)
{
    if (qEnvironmentVariableIsEmpty("VELMORA_TEST_SERVICES") ||
        QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        GTEST_SKIP() << "needs scripts/with-test-services and trayer";
    Display *display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    // With another owner present, the wait below would succeed at once without trayer being ready.
    ASSERT_EQ(XGetSelectionOwner(display, selection), Window(0)) << "another tray runs";

    QProcess trayer;
    trayer.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
    ASSERT_TRUE(trayer.waitForStarted(10000));
    // A started process is not yet a tray: it can take icons once it owns the selection.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return XGetSelectionOwner(display, selection) != 0; }, 30000));
    EXPECT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());

    MenuBarItem tray([] { return MenuBarMenu::State(); }, MenuBarMenu::Actions());
    tray.show();
    ASSERT_TRUE(TestSupport::waitUntil([] { return xembedIcon() != nullptr; }, 30000));
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            XSync(display, False);
            QWidget *icon = xembedIcon();
            if (!icon)
                return false;
            const QList<Window> chain = ancestors(display, Window(icon->winId()));
            return std::any_of(chain.begin(), chain.end(), [&](Window ancestor) {
                return className(display, ancestor)
                    .contains(QLatin1String("trayer"), Qt::CaseInsensitive);
            });
        },
        30000))
        << "the icon never docked into the tray";

    trayer.kill();
    trayer.waitForFinished(10000);
    XCloseDisplay(display);
}

} // namespace
