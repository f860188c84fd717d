/*
 * Checks the main window's Settings and Quit commands in the footer menu and as shortcuts, and the
 * one-time notice on closing the window when there is no tray. The fixture builds a window with a
 * sidebar over settings in a scratch file, and gives the commands callbacks that read its tray
 * flag and count quits. A test flips the flag, shows, hides or closes the window, and reads the
 * results from the fixture's counters and logs.
 */
#include "App/MainWindowCommands.h"
#include "App/Settings/AppSettings.h"
#include "App/WindowPresenter.h"
#include "Dictation/ToastPresenting.h"
#include "Hotkeys/Hotkey.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Main/MainRouter.h"
#include "UI/Main/MainSidebar.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class ToastLog : public ToastPresenting
{
public:
    void show(Toast toast) override { toasts.append(std::move(toast)); }
    void showInfo(const QString &message) override { record(message); }
    void showErrorMessage(const QString &message) override { record(message); }
    void showAction(const QString &message, const QString &, std::optional<double>,
                    std::function<void()>) override
    {
        record(message);
    }
    // Plain messages join the same list as whole toasts, so its size counts both. They keep the
    // kind a new Toast starts with, so kind and lifetime tell something just for toasts passed to
    // show().
    void record(const QString &message)
    {
        Toast toast;
        toast.message = message;
        show(std::move(toast));
    }
    QList<Toast> toasts;
};

// A main window with the sidebar in it, as the application builds it.
struct CommandsFixture
{
    TestSupport::ScratchDir scratch;
    // Shared, so that a test can build a second AppSettings on the same store, as a later launch
    // would.
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(UserDefaults::atPath(scratch.file("settings.json")));
    AppSettings settings{defaults};
    SelectedSection selection;
    MainRouter router{selection};
    QList<MainSection> opened;
    WindowPresenter presenter{settings, [](QWidget &, const QByteArray &) {}};
    ToastLog toasts;
    bool tray = false;
    int quits = 0;
    // Declared after the settings, router, presenter and toasts, so it is destroyed before them
    // and takes the sidebar, its child, along while they still exist.
    QWidget window;
    MainSidebar *sidebar = new MainSidebar(settings, router, {}, &window);

    CommandsFixture()
    {
        (new QVBoxLayout(&window))->addWidget(sidebar);
        QObject::connect(&presenter, &WindowPresenter::selectedSectionChanged, &window,
                         [this] { opened.append(presenter.selectedSection()); });
    }
    MainWindowCommands *commands()
    {
        // The callbacks read the fixture at the time of the call, so a tray flag changed after
        // this point is still noticed.
        return new MainWindowCommands(
            window, *sidebar,
            {settings, presenter, toasts, [this] { return tray; }, [this] { ++quits; }});
    }
    void close()
    {
        window.show();
        window.close();
        // Lets work queued by the close run before the test looks at the toasts.
        QCoreApplication::processEvents();
    }
    // A key typed into the active window.
    void shortcut(Qt::Key key)
    {
        window.show();
        // A window shortcut fires in the active window, and showing the window does not make it
        // active at once.
        QApplication::setActiveWindow(&window);
        QTest::keyClick(&window, key, Qt::ControlModifier);
    }
};

TEST(MainWindowCommandsTest, TheFooterMenuOffersQuitOnlyWithoutATray)
{
    CommandsFixture f;
    MainWindowCommands *commands = f.commands();
    ASSERT_NE(f.sidebar->footerMenu(), nullptr);
    // The menu holds the very actions the commands expose, settings first and quit last; the
    // triggers at the end of this test rely on that order.
    EXPECT_EQ(f.sidebar->footerMenu()->actions(),
              (QList<QAction *>{commands->settingsAction(), commands->quitAction()}));
    EXPECT_EQ(commands->quitAction()->text(), QStringLiteral("Zakończ Velmora"));
    EXPECT_EQ(commands->quitAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(commands->settingsAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    f.window.show();
    EXPECT_TRUE(f.sidebar->footerMenuButton()->isVisibleTo(&f.window));

    // A tray that came while the window was away takes the menu at the next show.
    f.tray = true;
    f.window.hide();
    f.window.show();
    EXPECT_FALSE(f.sidebar->footerMenuButton()->isVisibleTo(&f.window));
    f.tray = false;
    // Applies the changed flag right away, without waiting for another show.
    commands->followTray();
    EXPECT_TRUE(f.sidebar->footerMenuButton()->isVisibleTo(&f.window));

    f.sidebar->footerMenu()->actions().last()->trigger();
    EXPECT_EQ(f.quits, 1);
    f.sidebar->footerMenu()->actions().first()->trigger();
    EXPECT_EQ(f.opened, QList<MainSection>{MainSection::ustawienia});
}

TEST(MainWindowCommandsTest, CtrlQAndCtrlCommaWorkInTheWindowWithOrWithoutATray)
{
    for (const bool tray : {false, true}) {
        SCOPED_TRACE(tray);
        // A new fixture for each round, so the quit count and the opened sections start from
        // nothing.
        CommandsFixture f;
        f.tray = tray;
        f.commands();
        f.shortcut(Qt::Key_Q);
        EXPECT_EQ(f.quits, 1);
        f.shortcut(Qt::Key_Comma);
        EXPECT_EQ(f.opened, QList<MainSection>{MainSection::ustawienia});
    }
}

TEST(MainWindowCommandsTest, TheFirstCloseWithoutATrayTellsOnceHowToComeBackAndQuit)
{
    CommandsFixture f;
    // Sets a known hotkey, because the notice names it: with right Alt serving as AltGr, the text
    // has to say right Ctrl.
    f.settings.setHotkey(Hotkey::defaultHotkey(Hotkey::RightAltRole::altGr));
    f.commands();
    f.tray = true;
    f.close();
    // Closing with a tray shows nothing and does not use up the notice, so the first close without
    // one still gets it.
    EXPECT_TRUE(f.toasts.toasts.isEmpty());
    EXPECT_FALSE(f.settings.closeNoticeShown());

    f.tray = false;
    f.close();
    ASSERT_EQ(f.toasts.toasts.size(), 1);
    const Toast notice = f.toasts.toasts.first();
    EXPECT_EQ(notice.kind, Toast::Kind::info);
    EXPECT_EQ(notice.effectiveLifetime(), MainWindowCommands::closeNoticeLifetime);
    EXPECT_TRUE(notice.message.contains(QStringLiteral("(Prawy Ctrl)")))
        << notice.message.toStdString();
    EXPECT_TRUE(notice.message.contains(QStringLiteral("Ctrl+Q")));
    // The second close without a tray adds no toast, and closing never counts as quitting.
    f.close();
    EXPECT_EQ(f.toasts.toasts.size(), 1);
    EXPECT_EQ(f.quits, 0);

    // Told once for good: a later launch reads it back.
    AppSettings later(f.defaults);
    EXPECT_TRUE(later.closeNoticeShown());
}

} // namespace
