/*
 * Turns three environment variables and a trial X connection into a verdict, a platform name to
 * request and an error line. decide holds the rules and receives the connection test as a
 * function, so it can be run without a display; probe feeds it the real environment and connects.
 */
#include "Platform/Desktop/DisplayProbe.h"

#include <QtGlobal>

#include <xcb/xcb.h>

namespace DisplayProbe {
namespace {

bool connects(const QString &display)
{
    const QByteArray name = display.toLocal8Bit();
    xcb_connection_t *connection = xcb_connect(name.constData(), nullptr);
    // xcb_connect returns a connection object even when it fails, so the error state has to be
    // asked for.
    const bool ok = connection && xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection); // also frees a connection in error
    return ok;
}

Outcome unusable(const QString &reason)
{
    return {false, {}, QStringLiteral("Velmora needs an X11 session (%1).").arg(reason)};
}

} // namespace

Outcome decide(const Environment &environment, const CanConnect &canConnect)
{
    const QString platform = environment.qpaPlatform.trimmed();
    const bool wantsX11 = platform.isEmpty() || platform.startsWith(QLatin1String("xcb"));
    if (!wantsX11) {
        return {true, {}, {}}; // offscreen, minimal, …: the caller's own choice
    }
    if (environment.display.isEmpty()) {
        if (environment.waylandDisplay.isEmpty())
            return unusable(QStringLiteral("DISPLAY is not set"));
        return {false,
                {},
                QStringLiteral("Velmora's windows need XWayland in a Wayland session (DISPLAY "
                               "is not set; XWayland is not running).")};
    }
    if (!canConnect(environment.display)) {
        return unusable(QStringLiteral("cannot open display %1").arg(environment.display));
    }
    // With DISPLAY ":0" and no platform chosen this asks for "xcb"; a platform already given as
    // "xcb" yields an empty name and stays as the user set it.
    return {true, platform.isEmpty() ? QByteArrayLiteral("xcb") : QByteArray(), {}};
}

Outcome probe()
{
    const Environment environment{qEnvironmentVariable("QT_QPA_PLATFORM"),
                                  qEnvironmentVariable("DISPLAY"),
                                  qEnvironmentVariable("WAYLAND_DISPLAY")};
    return decide(environment, connects);
}

} // namespace DisplayProbe
