/*
 * Decides whether a window manager is at work on the X display, in two stages: first the property
 * by which a manager announces itself, then a real window that it has to frame. Each probe opens
 * and closes its own display connection, so nothing carries over between polls. When either stage
 * fails, the assertion message is completed from the process id and log that the environment
 * names.
 */
#include "support/WindowManager.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <optional>

// Last: Xlib defines None, Bool and others as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Xlib's default handler ends the program on a protocol error, and a check window can vanish
// between being read from the root and being queried itself.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

// Reads the one window id that the property on `on` holds; empty when the property is absent, of
// another type or the request fails. Xlib hands back 32-bit items as longs, which is why the data
// can be read as a Window.
std::optional<Window> checkWindow(Display *display, Window on)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::optional<Window> window;
    if (XGetWindowProperty(display, on, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0,
                           1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && count == 1)
        window = *reinterpret_cast<Window *>(data);
    if (data)
        XFree(data);
    return window;
}

// A window manager that runs names a child window of its own on the root,
// and that window names itself.
bool managesTheScreen()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const auto previous = XSetErrorHandler(ignoreErrors);
    const std::optional<Window> check = checkWindow(display, DefaultRootWindow(display));
    // If the root names 0x400001, window 0x400001 must name 0x400001 too. A property left behind
    // by a manager that is gone names a dead window, whose lookup comes back empty and so differs.
    const bool running = check && checkWindow(display, *check) == check;
    // Brings in any outstanding error while ignoreErrors is still installed; the handler is shared
    // by the whole process, so it is put back right after.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return running;
}

// The manager names its check window before it handles windows; a probe
// window that it frames shows it is really at work.
bool framesAProbe()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    // Selected before mapping, or the ReparentNotify could be sent before anyone listens for it.
    XSelectInput(display, probe, StructureNotifyMask);
    XMapWindow(display, probe);
    XFlush(display);
    const bool framed = TestSupport::waitUntil(
        [&] {
            XEvent event;
            while (XCheckTypedWindowEvent(display, probe, ReparentNotify, &event)) {
                // Being framed means getting a parent other than the root; a move back to the root
                // does not count.
                if (event.xreparent.parent != root)
                    return true;
            }
            return false;
        },
        20000);
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
    return framed;
}

// The harness's account of its window manager (scripts/with-test-services):
// its process, how it ended if it did, and the end of its log.
QString whatBecameOfIt()
{
    const QString pid = qEnvironmentVariable("VELMORA_TEST_WINDOW_MANAGER_PID");
    const QString logPath = qEnvironmentVariable("VELMORA_TEST_WINDOW_MANAGER_LOG");
    if (pid.isEmpty() || logPath.isEmpty())
        return QStringLiteral("the harness names no window manager process");
    const QString log = QString::fromUtf8(TestSupport::readFile(logPath)).trimmed();
    const QString marker = QStringLiteral("with-test-services: ");
    // The last marker wins, and only the rest of its line is kept: "with-test-services: ended with
    // 1" gives "ended with 1". The marker is looked for first, so a recorded ending outweighs
    // whether the process id still exists.
    const qsizetype ending = log.lastIndexOf(marker);
    QString account;
    if (ending >= 0) {
        account = log.mid(ending + marker.size()).section(QLatin1Char('\n'), 0, 0) +
                  QStringLiteral(" (openbox exits with 0 when sent SIGTERM or SIGINT, with 1 "
                                 "when sent SIGHUP or when it loses or cannot open its display)");
    } else if (QFile::exists(QStringLiteral("/proc/%1").arg(pid))) {
        account =
            QStringLiteral("openbox (pid %1) still runs but does not manage the screen").arg(pid);
    } else {
        account = QStringLiteral("openbox (pid %1) is gone, and its parent told nothing").arg(pid);
    }
    return account + QStringLiteral("; its log (%1):\n").arg(logPath) + log.right(2000);
}

} // namespace

namespace WindowManager {

bool isOffered()
{
    return !qEnvironmentVariableIsEmpty("VELMORA_TEST_WINDOW_MANAGER");
}

// `timeoutMs` limits only the first stage; the probe has its own 20 seconds, so with 5000 a
// failure can take about 25 seconds.
testing::AssertionResult waitUntilManaging(int timeoutMs)
{
    if (!TestSupport::waitUntil([] { return managesTheScreen(); }, timeoutMs))
        return testing::AssertionFailure()
               << "no window manager names itself on the root window after " << timeoutMs
               << " ms: " << whatBecameOfIt().toStdString();
    if (!framesAProbe())
        return testing::AssertionFailure()
               << "the window manager named itself but framed no window: "
               << whatBecameOfIt().toStdString();
    return testing::AssertionSuccess();
}

} // namespace WindowManager
