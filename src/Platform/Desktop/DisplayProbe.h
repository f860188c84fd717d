#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Decides, before Qt starts, whether an ordinary run can open its windows.
// Qt aborts without a usable platform; Velmora says instead what it needs.
// Its windows work on X11, so under a Wayland session it asks for the X11
// platform (XWayland) unless the user chose one; the shortcut, the typing
// and the clipboard go through the Wayland session's own ways
// (Platform/Session).
namespace DisplayProbe {

struct Environment
{
    QString qpaPlatform;    // QT_QPA_PLATFORM
    QString display;        // DISPLAY
    QString waylandDisplay; // WAYLAND_DISPLAY
};

struct Outcome
{
    bool usable = false;
    QByteArray platform; // the platform to ask Qt for; empty: leave as it is
    QString message;     // one line for standard error when not usable
};

using CanConnect = std::function<bool(const QString &display)>;

Outcome decide(const Environment &environment, const CanConnect &canConnect);

// The process environment and a real connection attempt to the X server.
Outcome probe();

} // namespace DisplayProbe
