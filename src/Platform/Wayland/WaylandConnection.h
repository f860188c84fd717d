#pragma once

#include <QObject>
#include <QSet>
#include <QSocketNotifier>
#include <QString>

#include <memory>

struct wl_display;
struct wl_interface;
struct wl_registry;
struct wl_seat;

// A connection of the program's own to the Wayland compositor, beside
// whatever Qt's windows use: it lists the globals, binds the first seat and
// dispatches the compositor's events from the main thread's event loop.
// Main thread only; the objects bound through it die with it.
class WaylandConnection : public QObject
{
    Q_OBJECT
public:
    // Nothing when the compositor does not answer or has no seat.
    static std::unique_ptr<WaylandConnection> open(const QString &displayName);
    ~WaylandConnection() override;

    wl_display *display() const { return m_display; }
    wl_seat *seat() const { return m_seat; }
    bool hasGlobal(const QString &interface) const;
    // Binds the global of that interface at `version` or the compositor's,
    // whichever is lower; null when it is not advertised.
    void *bind(const wl_interface *interface, uint32_t version) const;
    // Sends what is queued and handles everything the compositor answered;
    // false once the connection is broken.
    bool roundtrip();
    // Sends what is queued; false once the connection is broken.
    bool flush();
    bool isBroken() const { return m_broken; }

    // The registry's events, as its listener calls them.
    static void onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface,
                         uint32_t version);
    static void onGlobalRemoved(void *data, wl_registry *registry, uint32_t name);

Q_SIGNALS:
    // The compositor closed the connection or a protocol error ended it.
    void lost();

private:
    struct Global
    {
        uint32_t name = 0;
        QString interface;
        uint32_t version = 0;
    };

    explicit WaylandConnection(wl_display *display);
    void readEvents();
    void markBroken();

    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    QList<Global> m_globals;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_broken = false;
};
