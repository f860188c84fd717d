/*
 * Tracks whether the X server offers input watching and synthesis, and announces changes. The
 * timer and application activation both lead through recheck() to apply(), which compares the
 * reading with the last known state. Callers see the initial state through isTrusted(), as
 * construction emits nothing.
 */
#include "Platform/Accessibility/AccessibilityWatcher.h"

#include "Hotkeys/HotkeyLog.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QGuiApplication>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

// A pinned value skips the first reading. Otherwise m_reading is called here, which relies on it
// being declared before m_isTrusted.
AccessibilityWatcher::AccessibilityWatcher(std::optional<bool> pinnedTrust, Reading reading,
                                           QObject *parent)
    : QObject(parent)
    , m_pinnedTrust(pinnedTrust)
    , m_reading(std::move(reading))
    , m_isTrusted(pinnedTrust ? *pinnedTrust : m_reading())
{
    m_poll.setInterval(1000);
    connect(&m_poll, &QTimer::timeout, this, &AccessibilityWatcher::recheck);
}

void AccessibilityWatcher::start()
{
    // A second start would add another activation connection, and stop() could only disconnect the
    // latest.
    if (m_poll.isActive())
        return;
    recheck();
    m_poll.start();
    m_activation = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                           [this](Qt::ApplicationState state) {
                               if (state == Qt::ApplicationActive)
                                   recheck();
                           });
}

void AccessibilityWatcher::stop()
{
    m_poll.stop();
    disconnect(m_activation);
}

void AccessibilityWatcher::recheck()
{
    apply(m_reading());
}

void AccessibilityWatcher::apply(bool reading)
{
    // A pinned value overrides the reading, so the state then never changes.
    const bool trusted = m_pinnedTrust.value_or(reading);
    if (trusted == m_isTrusted)
        return;
    // Stored before the signal and callbacks, so handlers that ask isTrusted() get the new value.
    m_isTrusted = trusted;
    qCInfo(Log::hotkey(), "Accessibility trusted: %d", int(trusted));
    Q_EMIT trustedChanged(trusted);
    if (trusted && onGranted)
        onGranted();
    if (!trusted && onRevoked)
        onRevoked();
}

bool AccessibilityWatcher::currentTrust()
{
    return xServerOffersInput();
}

bool AccessibilityWatcher::xServerOffersInput()
{
    // Opens a connection of its own for each check and closes it before returning.
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    int event = 0, error = 0, major = 0, minor = 0, opcode = 0;
    const bool xtest = XTestQueryExtension(display, &event, &error, &major, &minor);
    const bool xinput = XQueryExtension(display, "XInputExtension", &opcode, &event, &error);
    XCloseDisplay(display);
    return xtest && xinput;
}

bool AccessibilityWatcher::accessibilityBusEnabled()
{
    QDBusInterface status(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                          QStringLiteral("org.freedesktop.DBus.Properties"),
                          QDBusConnection::sessionBus());
    if (!status.isValid())
        return false;
    const QDBusReply<QVariant> enabled = status.call(
        QStringLiteral("Get"), QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"));
    // A failed call counts as disabled.
    return enabled.isValid() && enabled.value().toBool();
}
