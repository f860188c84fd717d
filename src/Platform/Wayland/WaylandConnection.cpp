/*
 * Keeps a separate Wayland display connection running inside Qt's event loop. open() makes one
 * roundtrip to collect the globals, binds the seat from that list, and hands out the object only
 * when a second roundtrip succeeds. Later events come in through the socket notifier or inside
 * roundtrip(), and either way the registered listeners run during the call. A lost connection sets
 * one lasting flag, after which the reading and sending methods do nothing.
 */
#include "Platform/Wayland/WaylandConnection.h"

#include "Output/OutputLog.h"

#include <wayland-client.h>

#include <algorithm>

namespace {

constexpr wl_registry_listener registryListener{&WaylandConnection::onGlobal,
                                                &WaylandConnection::onGlobalRemoved};

} // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::open(const QString &displayName)
{
    if (displayName.isEmpty())
        return nullptr;
    wl_display *display = wl_display_connect(displayName.toLocal8Bit().constData());
    if (!display)
        return nullptr;
    std::unique_ptr<WaylandConnection> connection(new WaylandConnection(display));
    // The list of globals is empty until this returns, so the seat cannot be bound earlier. A null
    // return from here on also runs the destructor, which closes the display.
    if (!connection->roundtrip())
        return nullptr;
    connection->m_seat = static_cast<wl_seat *>(connection->bind(&wl_seat_interface, 1));
    if (!connection->m_seat) {
        qCWarning(Log::output(), "The Wayland compositor offers no seat");
        return nullptr;
    }
    if (!connection->roundtrip())
        return nullptr;
    return connection;
}

WaylandConnection::WaylandConnection(wl_display *display)
    : m_display(display)
    , m_registry(wl_display_get_registry(display))
{
    wl_registry_add_listener(m_registry, &registryListener, this);
    m_notifier =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &WaylandConnection::readEvents);
}

WaylandConnection::~WaylandConnection()
{
    // The notifier watches the display's descriptor, so it must go before the disconnect closes
    // that descriptor.
    m_notifier.reset();
    if (m_seat)
        wl_proxy_destroy(reinterpret_cast<wl_proxy *>(m_seat));
    wl_registry_destroy(m_registry);
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

void WaylandConnection::onGlobal(void *data, wl_registry *, uint32_t name, const char *interface,
                                 uint32_t version)
{
    static_cast<WaylandConnection *>(data)->m_globals.append(
        {name, QString::fromLatin1(interface), version});
}

void WaylandConnection::onGlobalRemoved(void *data, wl_registry *, uint32_t name)
{
    auto &globals = static_cast<WaylandConnection *>(data)->m_globals;
    globals.removeIf([name](const Global &global) { return global.name == name; });
}

bool WaylandConnection::hasGlobal(const QString &interface) const
{
    return std::any_of(m_globals.cbegin(), m_globals.cend(),
                       [&](const Global &global) { return global.interface == interface; });
}

void *WaylandConnection::bind(const wl_interface *interface, uint32_t version) const
{
    const QString name = QString::fromLatin1(interface->name);
    for (const Global &global : m_globals) {
        // Asking for more than the compositor advertises is a protocol error, which would end the
        // whole connection: wanting 3 where 2 is offered binds 2.
        if (global.interface == name)
            return wl_registry_bind(m_registry, global.name, interface,
                                    std::min(version, global.version));
    }
    return nullptr;
}

bool WaylandConnection::roundtrip()
{
    if (m_broken)
        return false;
    if (wl_display_roundtrip(m_display) < 0) {
        markBroken();
        return false;
    }
    return true;
}

bool WaylandConnection::flush()
{
    if (m_broken)
        return false;
    // EAGAIN means the socket is full for now; the rest stays queued for a later flush and the
    // connection still counts as working.
    if (wl_display_flush(m_display) < 0 && errno != EAGAIN) {
        markBroken();
        return false;
    }
    return true;
}

void WaylandConnection::readEvents()
{
    if (m_broken)
        return;
    // Reading can be prepared only while the event queue is empty, so waiting events are
    // dispatched first, until it succeeds.
    while (wl_display_prepare_read(m_display) != 0) {
        if (wl_display_dispatch_pending(m_display) < 0)
            return markBroken();
    }
    wl_display_flush(m_display);
    if (wl_display_read_events(m_display) < 0 || wl_display_dispatch_pending(m_display) < 0)
        markBroken();
}

void WaylandConnection::markBroken()
{
    if (m_broken)
        return;
    m_broken = true;
    // A closed socket stays readable, so an enabled notifier would fire again and again.
    m_notifier->setEnabled(false);
    qCCritical(Log::output(), "The Wayland connection is lost (error %d)",
               wl_display_get_error(m_display));
    Q_EMIT lost();
}
