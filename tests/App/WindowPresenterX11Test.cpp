/*
 * Runs two real copies of the application under an X server with a window manager and checks that
 * the second launch hands the focus to the first. The active window is read from the root window
 * and mapped to its process, so a window is recognised by the pid of its owner. The first copy
 * becomes active, a text editor takes the focus, and the second copy starts with a startup id and
 * exits. The collector of startup messages must exist before that second launch, since it sees
 * only what is sent after it subscribes.
 */
#include "support/ProcessRunner.h"
#include "support/TestSupport.h"
#include "support/TextWindow.h"
#include "support/WindowManager.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include "Platform/Desktop/X11Property.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "Platform/Desktop/X11ErrorTrap.h"

#include <csignal>
#include <optional>

namespace {

using ProcessRunner::Running;

// The process behind the window manager's active window.
std::optional<unsigned long> activeWindowPid(Display *display)
{
    // No property and a value of 0 both mean that no window is active, and both give an empty
    // result.
    const auto active =
        X11Property::item(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (!active || *active == 0)
        return std::nullopt;
    // The active window may be gone by now.
    const X11ErrorTrap trap(display);
    return X11Property::item(display, Window(*active), "_NET_WM_PID", XA_CARDINAL);
}

// Collects the startup-notification messages broadcast on the root window.
class StartupMessages
{
public:
    // Startup messages are broadcast to clients that selected property changes on the root window,
    // so this mask is what delivers them. Real property events arrive as well and are skipped in
    // read().
    explicit StartupMessages(Display *display)
        : m_display(display)
        , m_begin(XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False))
        , m_more(XInternAtom(display, "_NET_STARTUP_INFO", False))
    {
        XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
        // In effect before the launch that sends them.
        XSync(display, False);
    }
    // Takes only events that are already available and never waits for more. An unfinished message
    // is kept between calls, and finished ones stay in the result, so a polling caller cannot miss
    // one.
    QList<QByteArray> read()
    {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != ClientMessage || event.xclient.format != 8)
                continue;
            if (event.xclient.message_type == m_begin)
                m_pending.clear();
            else if (event.xclient.message_type != m_more)
                continue;
            // A message comes in pieces of 20 bytes and ends at the first zero byte. The
            // 34-character text expected below needs two: the first has no zero and is added
            // whole, the second has it at index 14 and adds 14 characters.
            const QByteArray piece(event.xclient.data.b, 20);
            const qsizetype end = piece.indexOf('\0');
            m_pending += end < 0 ? piece : piece.left(end);
            if (end >= 0)
                m_done << m_pending;
        }
        return m_done;
    }

private:
    // Borrowed from the test, which opens and closes the connection.
    Display *m_display;
    Atom m_begin;
    Atom m_more;
    QByteArray m_pending;
    QList<QByteArray> m_done;
};

// A second launch brings the running copy's main window to the front,
// also when another program's window has the focus, and ends its own
// startup feedback.
TEST(WindowPresenterX11, SecondLaunchMakesTheMainWindowActive)
{
    if (qEnvironmentVariableIsEmpty("VELMORA_TEST_SERVICES") || !WindowManager::isOffered())
        GTEST_SKIP() << "needs scripts/with-test-services with openbox";
    ASSERT_TRUE(WindowManager::waitUntilManaging());
    Display *display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);

    TestSupport::ScratchDir scratch;
    TestSupport::ScratchDir runtime;
    // Both copies run with this environment, so they share one runtime, config and data folder.
    // The second adds only its startup id.
    QProcessEnvironment environment = ProcessRunner::appEnvironment(runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.file(QStringLiteral("config")));
    environment.insert(QStringLiteral("VELMORA_DATA_DIR"), scratch.file(QStringLiteral("data")));
    // Past the onboarding: the main window is what a launch shows.
    QDir().mkpath(scratch.file(QStringLiteral("config/Velmora")));
    TestSupport::writeFile(scratch.file(QStringLiteral("config/Velmora/com.velmora.app.json")),
                           R"({"onboarding.done": true})");
    const QString binary = QStringLiteral(VELMORA_BINARY);

    Running first(binary, {}, environment);
    // The second launch can only hand over to a copy that is already listening, so the log line is
    // awaited first.
    ASSERT_TRUE(first.waitForOutput(QStringLiteral("Single instance: listening")))
        << first.err().toStdString();
    const auto velmora = static_cast<unsigned long>(first.pid());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return activeWindowPid(display) == velmora; }, 30000))
        << "the main window never became active at start";

    TextWindow editor;
    ASSERT_TRUE(editor.start());
    // An empty result also differs from the pid, so this wait ends once the first copy's window is
    // no longer the active one.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return activeWindowPid(display) != velmora; }, 30000));

    StartupMessages messages(display);
    QProcess second;
    QProcessEnvironment launched = environment;
    launched.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("velmora-test-42_TIME0"));
    second.setProcessEnvironment(launched);
    second.start(binary, {});
    // The second copy must end by itself with code 0, while the first keeps running until the
    // signal below.
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return activeWindowPid(display) == velmora; }, 30000))
        << first.err().toStdString();
    // The launch's feedback is ended under its own id.
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            return messages.read().contains(QByteArray("remove: ID=\"velmora-test-42_TIME0\""));
        },
        30000));

    ::kill(pid_t(first.pid()), SIGTERM);
    EXPECT_TRUE(first.waitForExit());
    XCloseDisplay(display);
}

} // namespace
