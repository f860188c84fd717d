/*
 * Exercises the code that opens the main window, turns its page and decides whether the
 * application counts as a regular or a tray-only one. The fixture gives the presenter settings in
 * a scratch folder and a callback that records activations instead of performing them. Tests
 * create real widgets, open or close them through the presenter or Qt, then read back the page,
 * the open-request counter, the policy and the captured log. Closes are watched only after start()
 * has been called, and their effect arrives through the event loop.
 */
#include "App/WindowPresenter.h"
#include "App/Settings/AppSettings.h"
#include "Hotkeys/PressedKey.h"
#include "Support/Settings/UserDefaults.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using Policy = WindowPresenter::Policy;

// Member order matters here: the settings file needs the scratch folder, the settings need their
// defaults, and the presenter's callback writes to the lists declared above it.
class WindowPresenterTest : public testing::Test
{
protected:
    // The body runs after the members are built, so log lines from their construction are dropped
    // before a test counts any.
    WindowPresenterTest() { LogCapture::clear(); }
    // Runs before the members are destroyed, so the presenter still exists while its windows go
    // away.
    ~WindowPresenterTest() override { qDeleteAll(windows); }

    // Returns a hidden window owned by the fixture. The name serves as both object name and title,
    // and "main" is the one the tests use for the main window.
    QWidget *window(const QString &name, Qt::WindowFlags flags = Qt::Window)
    {
        auto *widget = new QWidget(nullptr, flags);
        widget->setObjectName(name);
        widget->setWindowTitle(name);
        widget->resize(200, 100);
        windows.append(widget);
        return widget;
    }
    // Closes a window and lets the one-turn-later recomputation run.
    void close(QWidget *widget)
    {
        widget->close();
        QCoreApplication::processEvents();
        // The second pass runs what handlers in the first one may have queued.
        QCoreApplication::processEvents();
    }
    // Counts logged switches, which lets a test tell a logged policy change from a silent one.
    qsizetype policyLines(const char *policy)
    {
        return LogCapture::count(QStringLiteral("Activation policy -> ") + QLatin1String(policy));
    }

    TestSupport::ScratchDir scratch;
    UserDefaults defaults = UserDefaults::atPath(scratch.file("settings.json"));
    AppSettings settings{defaults};
    QList<QWidget *> windows;
    QList<QWidget *> activated;
    QList<QByteArray> startupIds;
    // Both lists grow together, so the same index in each belongs to one activation.
    WindowPresenter presenter{settings, [this](QWidget &w, const QByteArray &id) {
                                  activated.append(&w);
                                  startupIds.append(id);
                              }};
    LogCapture log;
};

TEST_F(WindowPresenterTest, OpenWithoutSectionKeepsThePageAndSameSectionNotifiesNobody)
{
    presenter.setSelectedSection(MainSection::notatki);
    // The spy is attached after the page is first set, so that change is not part of the counts
    // below.
    QSignalSpy changed(&presenter, &WindowPresenter::selectedSectionChanged);
    presenter.openMain();
    EXPECT_EQ(presenter.selectedSection(), MainSection::notatki);
    presenter.openMain(MainSection::notatki);
    EXPECT_EQ(changed.count(), 0);
    presenter.openMain(MainSection::ustawienia);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(WindowPresenterTest, WithoutMainWindowEachOpenAsksForOneExactlyOnce)
{
    QSignalSpy requests(&presenter, &WindowPresenter::openRequestChanged);
    presenter.openMain();
    presenter.openMain(MainSection::modele);
    // The counter goes from 0 to 1 to 2: a second open is not merged with the first while no main
    // window exists.
    EXPECT_EQ(presenter.openRequest(), 2);
    EXPECT_EQ(requests.count(), 2);
    EXPECT_TRUE(activated.isEmpty());
}

TEST_F(WindowPresenterTest, ExistingHiddenMainWindowIsShownAndActivated)
{
    QWidget *main = window(QStringLiteral("main"));
    presenter.openMain(MainSection::pulpit);
    EXPECT_TRUE(main->isVisible());
    // The window already exists, so showing it is enough and the request counter stays at 0.
    EXPECT_EQ(activated, QList<QWidget *>{main});
    EXPECT_EQ(presenter.openRequest(), 0);

    // A later launch's id reaches the activation, the page stays.
    presenter.setSelectedSection(MainSection::notatki);
    presenter.comeForward("launcher-1_TIME42");
    // The first open had no launch behind it and passes an empty id. Only the second activation
    // carries the launcher's id.
    EXPECT_EQ(startupIds, (QList<QByteArray>{QByteArray(), "launcher-1_TIME42"}));
    EXPECT_EQ(presenter.selectedSection(), MainSection::notatki);
}

// Asked on behalf of a key press, the window never takes the focus: the
// page turns when the key is up alone, and only an open window is raised.
TEST_F(WindowPresenterTest, AnOpenForAKeyPressWaitsForItAndLeavesTheFocus)
{
    // "hidden" means a window that was created but never shown, while "none" means there is no
    // window at all.
    enum class Start { none, hidden, shown, minimized };
    struct Case
    {
        const char *name;
        Start window;
        bool alone;
        MainSection page;
        bool shownAfter;
    };
    const Case cases[] = {
        {"an open window turns its page", Start::shown, true, MainSection::modele, true},
        {"a closed window stays closed", Start::hidden, true, MainSection::modele, false},
        {"a minimized window stays minimized", Start::minimized, true, MainSection::modele, true},
        {"no window is asked for", Start::none, true, MainSection::modele, false},
        {"a press with another key changes nothing", Start::shown, false, MainSection::pulpit,
         true},
    };
    PressedKeyContext presses;
    presenter.setKeyPresses(&presses);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        presenter.setSelectedSection(MainSection::pulpit);
        activated.clear();
        QWidget *main = nullptr;
        if (c.window != Start::none) {
            main = window(QStringLiteral("main"));
            if (c.window == Start::shown)
                main->show();
            if (c.window == Start::minimized)
                main->showMinimized();
        }
        // Shared ownership lets the pending page turn refer to the press after the block below has
        // ended.
        const auto press = std::make_shared<PressedKey>();
        {
            // The press is the acting one only within this block. The release comes later, so the
            // open must remember the press it was made for.
            const PressedKeyContext::Acting acting(presses, press);
            presenter.openMain(MainSection::modele);
        }
        EXPECT_EQ(presenter.selectedSection(), MainSection::pulpit) << "nothing before the release";
        // The argument says whether the key was up alone. With false the pending page turn is
        // dropped and the page stays on pulpit.
        press.get()->release(c.alone);
        EXPECT_EQ(presenter.selectedSection(), c.page);
        EXPECT_TRUE(activated.isEmpty());
        // This holds for the row without a window too: an open for a key press does not ask for a
        // new one.
        EXPECT_EQ(presenter.openRequest(), 0);
        if (main) {
            EXPECT_EQ(main->isVisible(), c.shownAfter);
            // Qt reports a minimized window as visible, so that row expects both true here and
            // true for visibility above.
            EXPECT_EQ(main->isMinimized(), c.window == Start::minimized);
        }
        // The list is emptied before the widgets are deleted. The fixture's destructor then cannot
        // delete them again, and the next row starts without an old "main" window.
        qDeleteAll(std::exchange(windows, {}));
    }
    // Not acting for a press: shown and activated at once, as always.
    QWidget *main = window(QStringLiteral("main"));
    presenter.openMain(MainSection::ustawienia);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(activated, QList<QWidget *>{main});
}

// The match is case-sensitive: exactly "main", or anything that starts with "main-", even with
// nothing after the hyphen. A bare prefix is not enough, so "mainx" fails.
TEST(WindowPresenterIdentifiers, MainOrMainHyphenOnly)
{
    const struct
    {
        const char *identifier;
        bool main;
    } cases[] = {{"main", true},  {"main-2", true},  {"main-", true}, {"mainx", false},
                 {"Main", false}, {"MAIN-2", false}, {"", false},     {"xmain", false}};
    for (const auto &c : cases) {
        EXPECT_EQ(WindowPresenter::isMainIdentifier(QString::fromUtf8(c.identifier)), c.main)
            << c.identifier;
    }
}

TEST_F(WindowPresenterTest, OnlyVisibleTitledNormalWindowsCount)
{
    const struct
    {
        const char *name;
        Qt::WindowFlags flags;
        bool counts;
    } cases[] = {
        {"ordinary", Qt::Window, true},
        {"dialog", Qt::Dialog, true},
        {"panel", Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint, false},
        {"untitled", Qt::Window | Qt::FramelessWindowHint, false},
        {"floating", Qt::Window | Qt::WindowStaysOnTopHint, false},
        {"popup", Qt::Popup, false},
    };
    for (const auto &c : cases) {
        QWidget *widget = window(QString::fromUtf8(c.name), c.flags);
        // Visibility is part of the rule, so even the rows that count must fail before show().
        EXPECT_FALSE(WindowPresenter::countsAsShown(*widget)) << c.name << " while hidden";
        widget->show();
        EXPECT_EQ(WindowPresenter::countsAsShown(*widget), c.counts) << c.name;
        // With tray-only on, the policy follows the single window in the list. With it off, as
        // checked below, the policy is regular whatever the window is.
        EXPECT_EQ(WindowPresenter::wantedPolicy(true, {widget}),
                  c.counts ? Policy::regular : Policy::accessory)
            << c.name;
        EXPECT_EQ(WindowPresenter::wantedPolicy(false, {widget}), Policy::regular) << c.name;
        widget->hide();
    }
}

TEST_F(WindowPresenterTest, TrayOnlyOffStaysRegularWithoutLogging)
{
    presenter.start();
    QWidget *main = window(QStringLiteral("main"));
    main->show();
    close(main);
    // Neither the watched close nor this direct request may log a line when the policy is already
    // the wanted one.
    presenter.applyDockPolicy();
    EXPECT_EQ(presenter.policy(), Policy::regular);
    EXPECT_EQ(policyLines("regular"), 0);
    EXPECT_EQ(policyLines("accessory"), 0);
}

TEST_F(WindowPresenterTest, TrayOnlyTurnsAccessoryWhenTheLastOrdinaryWindowCloses)
{
    presenter.start();
    QWidget *main = window(QStringLiteral("main"));
    QWidget *panel = window(QStringLiteral("panel"),
                            Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QWidget *floating = window(QStringLiteral("floating"), Qt::Window | Qt::WindowStaysOnTopHint);
    main->show();
    panel->show();
    floating->show();

    // Switching it on while the main window shows keeps the policy.
    settings.setMenuBarOnly(true);
    // Changing the setting is followed by an explicit request. The visible main window still
    // counts, so the result remains regular.
    presenter.applyDockPolicy();
    EXPECT_EQ(presenter.policy(), Policy::regular);

    // Panels and floating windows closing recompute nothing.
    close(panel);
    close(floating);
    EXPECT_EQ(policyLines("accessory"), 0);

    // No counting window is left after this close, which makes one logged switch to accessory.
    close(main);
    EXPECT_EQ(presenter.policy(), Policy::accessory);
    EXPECT_EQ(policyLines("accessory"), 1);

    // Opening the window makes the application regular again, silently.
    presenter.openMain();
    EXPECT_EQ(presenter.policy(), Policy::regular);
    EXPECT_EQ(policyLines("regular"), 0);
}

TEST_F(WindowPresenterTest, StartTwiceWatchesOnce)
{
    settings.setMenuBarOnly(true);
    presenter.start();
    // Calling start() again must be harmless: one close still gives one logged switch.
    presenter.start();
    QWidget *main = window(QStringLiteral("main"));
    main->show();
    close(main);
    EXPECT_EQ(policyLines("accessory"), 1);
}

TEST_F(WindowPresenterTest, NotStartedNoCloseIsWatched)
{
    settings.setMenuBarOnly(true);
    QWidget *main = window(QStringLiteral("main"));
    main->show();
    close(main);
    // Tray-only is on and no window is left, yet the policy keeps its initial value because
    // nothing asked for a recomputation.
    EXPECT_EQ(presenter.policy(), Policy::regular);
    EXPECT_FALSE(presenter.isStarted());
}

} // namespace
