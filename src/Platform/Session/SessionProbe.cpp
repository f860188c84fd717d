/*
 * Probes the X server and the Wayland globals first, then, only under Wayland, the sway socket,
 * GNOME's shortcuts and the portal. The helpers turn failure into false, an empty set or 0, so
 * probe() has no error path and SessionOffer's defaults stand for whatever did not answer.
 * Connections opened to the display servers are closed again before the helpers return.
 */
#include "Platform/Session/SessionProbe.h"

#include "Platform/Desktop/GnomeCustomShortcut.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QtGlobal>

#include <wayland-client.h>
#include <xcb/xcb.h>

namespace SessionProbe {
namespace {

constexpr int portalTimeoutMs = 1500;

bool x11Answers(const QString &display)
{
    if (display.isEmpty())
        return false;
    const QByteArray name = display.toLocal8Bit();
    // xcb_connect() reports failure through the connection's error state rather than null, and
    // even a failed connection must be released with xcb_disconnect().
    xcb_connection_t *connection = xcb_connect(name.constData(), nullptr);
    const bool ok = connection && xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
}

void onGlobal(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    static_cast<QSet<QString> *>(data)->insert(QString::fromLatin1(interface));
}

void onGlobalRemoved(void *, wl_registry *, uint32_t) {}

// libwayland keeps the pointer to the listener rather than a copy, so it must live as long as the
// registry.
constexpr wl_registry_listener registryListener{onGlobal, onGlobalRemoved};

// Blocks for up to 1500 ms per interface; an error, a timeout or an empty reply counts as version
// 0.
uint portalVersion(const QString &interface)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << interface << QStringLiteral("version");
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(call, QDBus::Block, portalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    // Properties.Get wraps its value in a D-Bus variant, hence the two steps before the number.
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt();
}

} // namespace

QStringList portalInterfaces()
{
    return {QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
            QStringLiteral("org.freedesktop.portal.RemoteDesktop"),
            QStringLiteral("org.freedesktop.portal.Clipboard")};
}

QSet<QString> waylandGlobals(const QString &waylandDisplay)
{
    QSet<QString> globals;
    if (waylandDisplay.isEmpty())
        return globals;
    const QByteArray name = waylandDisplay.toLocal8Bit();
    wl_display *display = wl_display_connect(name.constData());
    if (!display)
        return globals;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    // The globals arrive as events, and onGlobal() fills the set while this call dispatches them;
    // without it the set would stay empty.
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return globals;
}

SessionOffer probe()
{
    SessionOffer offer;
    offer.x11 = x11Answers(qEnvironmentVariable("DISPLAY"));
    offer.waylandGlobals = waylandGlobals(qEnvironmentVariable("WAYLAND_DISPLAY"));
    // A compositor that advertises nothing counts as no Wayland session.
    offer.wayland = !offer.waylandGlobals.isEmpty();
    if (!offer.wayland)
        return offer; // an X11 session: its ways need nothing more
    const QString swaySocket = qEnvironmentVariable("SWAYSOCK");
    offer.swayIpc = !swaySocket.isEmpty() && QFileInfo(swaySocket).exists();
    // GNOME's settings tool only where the compositor is GNOME's own (it
    // offers the GTK shell global): elsewhere each start would run it, and
    // maybe a settings service, for nothing.
    offer.gnomeCustomShortcuts =
        offer.hasGlobal(QStringLiteral("gtk_shell1")) && GnomeCustomShortcut().isAvailable();
    if (QDBusConnection::sessionBus().isConnected()) {
        for (const QString &interface : portalInterfaces()) {
            if (const uint version = portalVersion(interface))
                offer.portals.insert(interface, version);
        }
    }
    return offer;
}

} // namespace SessionProbe
