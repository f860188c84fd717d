// The test services (scripts/with-test-services) as the tests meet them:
// each case runs a child case of this program inside a set of its own.
#include "support/ProcessRunner.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <optional>

// Last: Xlib defines None, Bool and others as macros.
#include "support/UserKeyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

const QString services = QStringLiteral(VELMORA_SOURCE_DIR "/scripts/with-test-services");

ProcessRunner::Result inASetOfItsOwn(const QString &childCase, const QString &signal = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMORA_CHILD_SIGNAL"), signal);
    return ProcessRunner::run(
        services,
        {QStringLiteral("--without-sound"), QCoreApplication::applicationFilePath(),
         QStringLiteral("--gtest_also_run_disabled_tests"),
         QStringLiteral("--gtest_filter=TestServicesChild.DISABLED_") + childCase},
        environment, 120000);
}

// Ends the set's window manager and waits until its parent has seen it go.
void endTheWindowManager(int signal)
{
    const QString pid = qEnvironmentVariable("VELMORA_TEST_WINDOW_MANAGER_PID");
    ASSERT_FALSE(pid.isEmpty()) << "the set names no window manager";
    ASSERT_EQ(::kill(pid_t(pid.toLongLong()), signal), 0);
    const QString log = qEnvironmentVariable("VELMORA_TEST_WINDOW_MANAGER_LOG");
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return TestSupport::readFile(log).contains("with-test-services: openbox"); }, 20000));
}

// Sets `value` as a root window property in a connection of its own, or
// reads it back; the connection is closed again either way.
std::optional<QByteArray> rootProperty(const char *name, const QByteArray &value = {})
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return std::nullopt;
    const Window root = DefaultRootWindow(display);
    const Atom atom = XInternAtom(display, name, False);
    std::optional<QByteArray> read;
    if (!value.isEmpty()) {
        XChangeProperty(display, root, atom, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(value.constData()),
                        int(value.size()));
        XSync(display, False);
        read = value;
    } else {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, root, atom, 0, 1024, False, XA_STRING, &type, &format,
                               &count, &after, &data) == Success &&
            data)
            read = QByteArray(reinterpret_cast<const char *>(data), qsizetype(count));
        if (data)
            XFree(data);
    }
    XCloseDisplay(display);
    return read;
}

} // namespace

// A server resets when its last client leaves and turns away whoever
// connects meanwhile: the window manager of a busy machine's set was lost
// so as it started. The set's server keeps what a client left on it even
// with no other client connected.
TEST(TestServices, TheDisplayKeepsItsStateWhenItsLastClientLeaves)
{
    const ProcessRunner::Result result = inASetOfItsOwn(QStringLiteral("LeavesAPropertyAlone"));
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
}

TEST(TestServicesChild, DISABLED_LeavesAPropertyAlone)
{
    // Then no client but this one's connections is left.
    endTheWindowManager(SIGTERM);
    ASSERT_EQ(rootProperty("VELMORA_LEFT_BEHIND", "kept"), QByteArray("kept"));
    QTest::qWait(500);
    EXPECT_EQ(rootProperty("VELMORA_LEFT_BEHIND"), QByteArray("kept"));
}

struct Ending
{
    const char *signal;
    const char *account;
};

class TestServicesEnding : public testing::TestWithParam<Ending>
{};

// A test that finds no window manager says which process ended and how.
TEST_P(TestServicesEnding, AWindowManagerThatEndedIsNamedWithHowItEnded)
{
    const ProcessRunner::Result result = inASetOfItsOwn(QStringLiteral("FindsNoWindowManager"),
                                                        QString::fromLatin1(GetParam().signal));
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    const QList<QByteArray> lines = result.out.split('\n');
    const auto pid = std::find_if(lines.begin(), lines.end(),
                                  [](const QByteArray &line) { return line.startsWith("pid="); });
    ASSERT_NE(pid, lines.end()) << result.out.toStdString();
    const QByteArray named = "openbox (pid " + pid->mid(4) + ") " + GetParam().account;
    EXPECT_TRUE(result.out.contains(named)) << "wanted: " << named.toStdString() << "\n"
                                            << result.out.toStdString();
    EXPECT_TRUE(result.out.contains("its log (")) << result.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, TestServicesEnding,
                         testing::Values(Ending{"TERM", "exited with status 0"},
                                         Ending{"KILL", "was ended by signal 9 (SIGKILL)"}));

TEST(TestServicesChild, DISABLED_FindsNoWindowManager)
{
    ASSERT_TRUE(WindowManager::waitUntilManaging());
    const QByteArray signal = qgetenv("VELMORA_CHILD_SIGNAL");
    endTheWindowManager(signal == "KILL" ? SIGKILL : SIGTERM);
    const testing::AssertionResult managing = WindowManager::waitUntilManaging(1000);
    EXPECT_FALSE(managing);
    std::cout << "pid=" << qgetenv("VELMORA_TEST_WINDOW_MANAGER_PID").constData() << "\n"
              << managing.message() << std::endl;
}

// The first key of a keyboard the server has not used yet tells every client
// of a new keyboard, and the window manager then lets go of its key bindings
// and takes them again: a grab another client took in that gap kept the
// manager's own Alt+Escape from it. The tests' keyboard is the set's
// keyboard from the start.
TEST(TestServices, TheTestsFirstKeyBringsNoNewKeyboard)
{
    const ProcessRunner::Result result = inASetOfItsOwn(QStringLiteral("PressesTheFirstKey"));
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
}

TEST(TestServicesChild, DISABLED_PressesTheFirstKey)
{
    Display *display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    int opcode = 0, eventBase = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    ASSERT_TRUE(XkbQueryExtension(display, &opcode, &eventBase, &errorBase, &major, &minor));
    XkbSelectEvents(display, XkbUseCoreKbd, XkbNewKeyboardNotifyMask, XkbNewKeyboardNotifyMask);
    XSync(display, False);
    {
        UserKeyboard user;
        user.tap(user.code(XK_Shift_L));
    }
    XSync(display, False);
    int newKeyboards = 0;
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        newKeyboards +=
            event.type == eventBase &&
            reinterpret_cast<const XkbAnyEvent &>(event).xkb_type == XkbNewKeyboardNotify;
    }
    XCloseDisplay(display);
    EXPECT_EQ(newKeyboards, 0);
}
