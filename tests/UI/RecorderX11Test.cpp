/*
 * Runs the recorder panel, the toasts and the correction panel against an X server with a window
 * manager, next to a text window that plays the program being dictated into. The fixture starts
 * that editor and waits until it has the focus; the tests then show panels, send key presses and
 * pointer moves, and check who received them. The rule behind the focus tests is that the editor
 * stays the active window, even while the correction panel takes the keys by a grab. The server
 * and the window manager answer asynchronously, so many results are awaited with a time limit.
 */
#include "Audio/LevelMeter.h"
#include "Audio/SoundCue.h"
#include "Platform/Desktop/X11WindowFocus.h"
#include "UI/Correction/CorrectionModel.h"
#include "UI/Correction/CorrectionPanel.h"
#include "UI/Panels/FloatingPanel.h"
#include "UI/Recorder/RecorderModel.h"
#include "UI/Recorder/RecorderPanelController.h"
#include "UI/Recorder/RecorderView.h"
#include "UI/Recorder/ToastCenter.h"

#include "support/TestSupport.h"
#include "support/TextWindow.h"
#include "support/WindowManager.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

// Last: Xlib defines None, Bool and others as macros.
#include "support/UserKeyboard.h"

#include <X11/keysym.h>

namespace {

class QuietSounds : public SoundPlaying
{
public:
    void play(SoundCue) override {}
};

// A window of our own beneath the panel's margin that counts its clicks.
class ClickTarget : public QWidget
{
public:
    // Bypassing the window manager leaves the window where setGeometry() puts it and keeps the
    // manager from giving it the focus when it is shown.
    ClickTarget()
        : QWidget(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint)
    {}
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

class RecorderX11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the test services the tests are skipped; from here on a missing piece is a
        // failure. In both cases the test body does not run.
        if (!qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES"))
            GTEST_SKIP() << "needs scripts/with-test-services";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(WindowManager::isOffered()) << "no window manager: run scripts/install-deps";
        ASSERT_TRUE(WindowManager::waitUntilManaging());
        ASSERT_TRUE(editor.start());
        // The editor must hold the focus before a panel appears, or later checks that it kept the
        // focus would prove nothing.
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return focus.activeWindow() == editor.window() && editorHasFocus(); }, 10000))
            << "the editor did not get the focus";
    }

    // The window is tested first because it is dereferenced; while the editor has none, the answer
    // is false.
    bool editorHasFocus() { return editor.window() && focus.hasInputFocus(*editor.window()); }
    // Asks for both the active window and the input focus, since one can hold without the other.
    bool editorIsActive() { return focus.activeWindow() == editor.window() && editorHasFocus(); }

    X11WindowFocus focus;
    TextWindow editor;
    UserKeyboard keyboard;
    UserPointer pointer;
};

} // namespace

TEST_F(RecorderX11Test, NothingTheWidgetDoesTakesTheFocusAndItsMarginLetsClicksThrough)
{
    LevelMeter level;
    RecorderModel model(level);
    int stops = 0;
    QObject::connect(&model, &RecorderModel::stopRequested, [&] {
        ++stops;
        model.setPhase(DictationPhase::transcribing);
    });
    model.setPhase(DictationPhase::recording);
    RecorderPanelController controller(model);
    QuietSounds sounds;
    ToastCenter toasts(sounds, [&] { return controller.widgetRect(); });

    // Parks the pointer in a corner: resting where the pill appears would expand it before the
    // first check.
    pointer.moveTo({5, 5});
    controller.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.panel(), 10000));
    // Gives a late focus change time to arrive. Waiting for a condition cannot show that something
    // does not happen, so this is a fixed pause.
    QTest::qWait(300);
    EXPECT_TRUE(editorIsActive()) << "after showing";

    // Resting on the pill expands it, without taking the focus.
    const QRect pill = *controller.widgetRect();
    pointer.moveTo(pill.center());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model.isExpanded(); }, 5000));
    EXPECT_TRUE(editorIsActive()) << "after expanding";

    toasts.showInfo(QStringLiteral("Zapamiętano słowo."));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toasts.window(), 10000));
    QTest::qWait(300);
    EXPECT_TRUE(editorIsActive()) << "after a toast";

    // A click on the orb stops the take at once and leaves the focus alone.
    const QRect expanded = *controller.widgetRect();
    // The rectangle was read again because expanding changes it. The click goes to a point 48 from
    // the left and 48 from the top of the expanded widget.
    const QPoint orb = expanded.topLeft() + QPoint(16 + 32, 48);
    pointer.click(orb);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return stops == 1; }, 5000));
    QTest::qWait(200);
    EXPECT_TRUE(editorIsActive()) << "after the click on the orb";

    // Keys typed now still land in the editor.
    for (const KeySym key : {XK_a, XK_b, XK_c})
        keyboard.tap(keyboard.code(key));
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return editor.text().contains(QStringLiteral("abc")); }, 5000))
        << editor.text().toStdString();

    // The panel's transparent margin passes a click to the window below.
    ClickTarget below;
    // The window below covers the top 60 rows of the panel at full width. The click at (10, 30)
    // lies inside both, so the panel would receive it if its margin took input.
    const QRect panel = controller.panel()->geometry();
    below.setGeometry(panel.x(), panel.y(), panel.width(), 60);
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below, 10000));
    // Showing the target may have put it on top, where it would get the click without the margin
    // letting anything through.
    controller.panel()->raise();
    QTest::qWait(200);
    pointer.click(panel.topLeft() + QPoint(10, 30));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return below.presses == 1; }, 5000));
}

TEST_F(RecorderX11Test, OnTheSecondMonitorEveryPanelPlacesItselfThere)
{
    const auto xrandr = [](const QStringList &arguments) {
        return QProcess::execute(QStringLiteral("xrandr"), arguments);
    };
    const QScreen *whole = QGuiApplication::primaryScreen();
    ASSERT_NE(whole, nullptr);
    const QSize size = whole->geometry().size();
    const int half = size.width() / 2;
    // Width in pixels and millimetres, height likewise, then the offset. A screen of 1920 by 1080
    // gives 960/250x1080/280+0+0 and 960/250x1080/280+960+0, side by side.
    const QString monitorGeometry = QStringLiteral("%1/250x%2/280+%3+0");
    // The left half takes over the server's one output ("screen" on Xvfb).
    ASSERT_EQ(
        xrandr({QStringLiteral("--setmonitor"), QStringLiteral("velmora-a"),
                monitorGeometry.arg(half).arg(size.height()).arg(0), QStringLiteral("screen")}),
        0)
        << "xrandr is missing: run scripts/install-deps";
    ASSERT_EQ(
        xrandr({QStringLiteral("--setmonitor"), QStringLiteral("velmora-b"),
                monitorGeometry.arg(half).arg(size.height()).arg(half), QStringLiteral("none")}),
        0);
    // Runs however the test ends from here on, a failed ASSERT included, so that later tests do
    // not find the split monitors.
    const auto restore = qScopeGuard([&] {
        xrandr({QStringLiteral("--delmonitor"), QStringLiteral("velmora-a")});
        xrandr({QStringLiteral("--delmonitor"), QStringLiteral("velmora-b")});
    });
    // Qt learns of the monitors through server events, so its list of screens can lag behind the
    // end of xrandr.
    ASSERT_TRUE(
        TestSupport::waitUntil([] { return QGuiApplication::screens().size() == 2; }, 10000))
        << "the two monitors never showed up";
    const QScreen *second = QGuiApplication::screenAt({half + 10, 10});
    ASSERT_NE(second, nullptr);
    const QRect area = second->availableGeometry();

    // The pointer goes to the second monitor before anything is shown, and the test waits until Qt
    // reports it there; all placements below are expected on that monitor.
    pointer.moveTo({half + 200, 300});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QCursor::pos().x() > half; }, 5000));
    LevelMeter level;
    RecorderModel model(level);
    model.setPhase(DictationPhase::recording);
    RecorderPanelController controller(model);
    controller.show();
    const QRect pill = *controller.widgetRect();
    // Centres are whole pixels, so an odd and an even width can differ by 1.
    EXPECT_LE(std::abs(pill.center().x() - area.center().x()), 1);
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the edge. With the area's
    // edge at 1080, the pill's lower edge is at 1056.
    EXPECT_EQ(pill.bottom() + 1, area.bottom() + 1 - 24);

    QuietSounds sounds;
    ToastCenter toasts(sounds, [&] { return controller.widgetRect(); });
    toasts.showInfo(QStringLiteral("nad widżetem"));
    // The capsule is a child of the toast's window, so its place on the screen is the window's
    // position plus its own position inside it.
    const auto capsule = [&] {
        const QWidget *shape = toasts.window()->findChild<ToastCapsule *>();
        return QRect(toasts.window()->pos() + shape->pos(), shape->size());
    };
    // A gap of 12: a pill whose top is at 1000 puts the capsule's lower edge at 988.
    EXPECT_EQ(capsule().bottom() + 1, pill.top() - 12);
    EXPECT_LE(std::abs(capsule().center().x() - pill.center().x()), 1);

    // With no widget to sit above, the toast takes the pill's place: centred, 24 above the bottom
    // of the area.
    ToastCenter alone(sounds, [] { return std::nullopt; });
    alone.showInfo(QStringLiteral("bez widżetu"));
    const QWidget *shape = alone.window()->findChild<ToastCapsule *>();
    const QRect lone(alone.window()->pos() + shape->pos(), shape->size());
    EXPECT_EQ(lone.bottom() + 1, area.bottom() + 1 - 24);
    EXPECT_LE(std::abs(lone.center().x() - area.center().x()), 1);

    CorrectionModel correction(QStringLiteral("Novatek"));
    CorrectionPanel panel(correction);
    panel.present();
    EXPECT_LE(std::abs(panel.geometry().center().x() - area.center().x()), 1);
    // The panel's middle lies a third of the way down the area: 360 below its top when the area is
    // 1080 high.
    EXPECT_LE(std::abs(panel.y() + panel.height() / 2 - (area.top() + area.height() / 3)), 1);
    panel.orderOut();
}

TEST_F(RecorderX11Test, TheCorrectionPanelTakesTheKeysWhileTheEditorStaysActive)
{
    CorrectionModel model(QStringLiteral("Novatek"));
    int cancels = 0;
    model.onCancel = [&] { ++cancels; };
    CorrectionPanel panel(model);
    panel.present();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, 10000));
    ASSERT_TRUE(panel.hasKeys());
    // End puts the cursor after the last letter and drops a selection, so x and y are appended and
    // do not replace the word.
    keyboard.tap(keyboard.code(XK_End));
    for (const KeySym key : {XK_x, XK_y})
        keyboard.tap(keyboard.code(key));
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return model.text() == QStringLiteral("Novatekxy"); }, 5000))
        << model.text().toStdString();
    EXPECT_EQ(focus.activeWindow(), editor.window()) << "the editor stays the active window";
    keyboard.tap(keyboard.code(XK_Escape));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return cancels == 1; }, 5000));
    panel.orderOut();
    EXPECT_FALSE(panel.hasKeys());
    // The keys must reach the panel alone; a grab that came too late would have let them through
    // to the editor.
    EXPECT_FALSE(editor.text().contains(QStringLiteral("xy")));
}

namespace {

// Another program holding the whole keyboard, as a global shortcut's grab
// does while its keys are down, or another program's open menu.
class OtherProgramsGrab
{
public:
    // A connection of its own makes this a separate client for the X server, although it lives in
    // the same process. While one client holds the keyboard, another's attempt to grab it fails,
    // which is the situation the panel has to meet.
    OtherProgramsGrab()
        : m_display(XOpenDisplay(nullptr))
    {}
    ~OtherProgramsGrab()
    {
        release();
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool take()
    {
        const int result = XGrabKeyboard(m_display, DefaultRootWindow(m_display), False,
                                         GrabModeAsync, GrabModeAsync, CurrentTime);
        XSync(m_display, False);
        return result == GrabSuccess;
    }
    void release()
    {
        // Has no effect when this client holds no grab, so the destructor can call it after a test
        // already has. XSync() sends the buffered request and waits until the server has handled
        // it.
        XUngrabKeyboard(m_display, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display *m_display;
};

} // namespace

TEST_F(RecorderX11Test, TheCorrectionPanelWaitsForAKeyboardHeldElsewhereForAWhile)
{
    // The first round frees the keyboard while the panel waits, the second does not. The grab is
    // declared before the panel, so in the second round it lasts until the panel is destroyed.
    for (const bool released : {true, false}) {
        SCOPED_TRACE(released);
        OtherProgramsGrab other;
        ASSERT_TRUE(other.take());
        CorrectionModel model(QStringLiteral("Novatek"));
        int cancels = 0;
        model.onCancel = [&] { ++cancels; };
        CorrectionPanel panel(model);
        panel.present();
        // present() must return without the keys and without cancelling: the refused grab starts a
        // wait, which must still be going on 300 ms later.
        EXPECT_FALSE(panel.hasKeys());
        EXPECT_TRUE(panel.isWaitingForKeys());
        QTest::qWait(300);
        EXPECT_EQ(cancels, 0) << "still waiting";
        if (!released) {
            // The keyboard never comes free: it gives up and closes.
            EXPECT_TRUE(TestSupport::waitUntil([&] { return cancels == 1; }, 15000));
            EXPECT_FALSE(panel.isWaitingForKeys());
            EXPECT_FALSE(panel.hasKeys());
            continue;
        }
        other.release();
        // The test does not tell the panel that the keyboard is free; the panel has to find out by
        // itself while it waits.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return panel.hasKeys(); }, 5000));
        EXPECT_FALSE(panel.isWaitingForKeys());
        keyboard.tap(keyboard.code(XK_End));
        keyboard.tap(keyboard.code(XK_x));
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] { return model.text() == QStringLiteral("Novatekx"); }, 5000))
            << model.text().toStdString();
        EXPECT_EQ(cancels, 0);
        panel.orderOut();
    }
}

TEST_F(RecorderX11Test, TheCorrectionPanelClosesWhenItsGrabIsTakenOrDropped)
{
    struct Thief
    {
        const char *what;
        std::function<bool()> take;
    };
    // Declared before the table because one of its functions holds a reference to it.
    ClickTarget popup;
    const Thief thieves[] = {
        {"dropped under it, as after a pop-up of ours closes",
         [] {
             // A grab belongs to the connection that made it, so it is dropped through Qt's own
             // display. The same request from another connection would have no effect.
             Display *display =
                 qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
             XUngrabKeyboard(display, CurrentTime);
             XFlush(display);
             return true;
         }},
        {"taken by another window of ours",
         [&] {
             // The window is exposed before it grabs, because the X server refuses a grab for a
             // window that is not viewable. The request comes from the same client as the panel's
             // grab, so it replaces that grab and is not turned down.
             popup.setGeometry(10, 10, 40, 40);
             popup.show();
             if (!QTest::qWaitForWindowExposed(&popup, 10000))
                 return false;
             return popup.windowHandle()->setKeyboardGrabEnabled(true);
         }},
    };
    for (const Thief &thief : thieves) {
        SCOPED_TRACE(thief.what);
        CorrectionModel model(QStringLiteral("Novatek"));
        int cancels = 0;
        model.onCancel = [&] { ++cancels; };
        CorrectionPanel panel(model);
        panel.present();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, 10000));
        ASSERT_TRUE(panel.hasKeys());
        // Shows that the panel keeps its keys when left alone, which ties the cancel below to the
        // loss of the grab.
        QTest::qWait(100);
        EXPECT_EQ(cancels, 0);
        ASSERT_TRUE(thief.take());
        EXPECT_TRUE(TestSupport::waitUntil([&] { return cancels == 1; }, 5000));
        EXPECT_FALSE(panel.hasKeys());
        panel.orderOut();
        // In the first round the pop-up has not been shown and has no native window, hence the
        // null check. In the second its grab must be given up, or it would keep the keyboard after
        // the panel is gone.
        if (popup.windowHandle())
            popup.windowHandle()->setKeyboardGrabEnabled(false);
        popup.hide();
    }
    EXPECT_TRUE(editorIsActive()) << "the editor keeps the focus throughout";
}
