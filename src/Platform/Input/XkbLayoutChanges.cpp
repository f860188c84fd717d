#include "Platform/Input/XkbLayoutChanges.h"

#include <QSocketNotifier>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

XkbLayoutChanges::XkbLayoutChanges(QObject *parent)
    : QObject(parent)
{
    // Told once a burst has ended: a tool that types by remapping a spare
    // key for each letter changes the map twice a letter, and a keymap read
    // on this thread for each change kept the text fields from reading
    // theirs in time, so letters went missing.
    m_burst.setSingleShot(true);
    m_burst.setInterval(quietInterval);
    connect(&m_burst, &QTimer::timeout, this, &XkbLayoutChanges::changed);

    int major = XkbMajorVersion, minor = XkbMinorVersion, error = 0, reason = 0;
    m_display = XkbOpenDisplay(nullptr, &m_eventBase, &error, &major, &minor, &reason);
    if (!m_display)
        return;
    const unsigned int keyboards = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    XkbSelectEvents(m_display, XkbUseCoreKbd, keyboards | XkbStateNotifyMask,
                    keyboards | XkbStateNotifyMask);
    // Of the state, only the chosen group: modifiers and a held group shift
    // change with keys.
    XkbSelectEventDetails(m_display, XkbUseCoreKbd, XkbStateNotify, XkbAllStateComponentsMask,
                          XkbGroupLockMask);
    XFlush(m_display);
    m_notifier =
        std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &XkbLayoutChanges::readEvents);
}

XkbLayoutChanges::~XkbLayoutChanges()
{
    m_notifier.reset();
    if (m_display)
        XCloseDisplay(m_display);
}

void XkbLayoutChanges::readEvents()
{
    bool layoutEvent = false;
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        layoutEvent = layoutEvent || event.type == m_eventBase;
    }
    if (layoutEvent)
        m_burst.start();
}
