/*
 * Reads the session's key events on a tap thread and passes them, translated, to the handler given
 * to start. start opens the connection, selects the events and launches the thread, which runs
 * step: that renews the grabs when woken, then drains the event queue through dispatch.
 * setSwallowed only stores the wanted chords under m_grabLock and wakes the thread, so grabs are
 * made by the thread that reads the connection. A broken connection sets m_lost, which ends the
 * thread and makes stop skip the ungrabbing.
 */
#include "Platform/Input/XInputKeySource.h"

#include "Platform/Input/X11KeyTranslation.h"
#include "Support/Clock/Uptime.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <unistd.h>

namespace {

// A grab must hold whatever Caps Lock and Num Lock are doing.
constexpr unsigned int lockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

// Xlib's handler of a broken connection is one for the process, and the
// toolkit's ends the process. The taps' connections are let through to
// their own exit handler; every other goes on to the handler before.
struct TapConnections
{
    std::mutex lock;
    QSet<Display *> displays;
    XIOErrorHandler before = nullptr;
};

TapConnections &tapConnections()
{
    static TapConnections connections;
    return connections;
}

// Returning 0 for a tap lets Xlib go on to that display's exit handler, connectionLost. The
// previous handler is called after the lock is released, because it may end the process and not
// return.
int brokenConnection(Display *display)
{
    TapConnections &taps = tapConnections();
    XIOErrorHandler before = nullptr;
    {
        const std::lock_guard guard(taps.lock);
        if (taps.displays.contains(display))
            return 0;
        before = taps.before;
    }
    return before ? before(display) : 0;
}

void watchConnection(Display *display)
{
    TapConnections &taps = tapConnections();
    const std::lock_guard guard(taps.lock);
    // Installed anew whenever the set was empty, as other code may have set its own handler
    // meanwhile. If ours is still in place it must not be stored as the one before, or
    // brokenConnection would call itself without end.
    if (taps.displays.isEmpty()) {
        XIOErrorHandler previous = XSetIOErrorHandler(brokenConnection);
        if (previous != brokenConnection)
            taps.before = previous;
    }
    taps.displays.insert(display);
}

void forgetConnection(Display *display)
{
    TapConnections &taps = tapConnections();
    const std::lock_guard guard(taps.lock);
    taps.displays.remove(display);
}

} // namespace

XInputKeySource::XInputKeySource(SyntheticKeyLog &log)
    : m_log(log)
{}

XInputKeySource::~XInputKeySource()
{
    stop();
}

bool XInputKeySource::start(Handler handler)
{
    if (m_thread.isRunning())
        return true;
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return false;
    m_lost = false;
    watchConnection(m_display);
    XSetIOErrorExitHandler(m_display, &XInputKeySource::connectionLost, this);
    int event = 0, error = 0, major = 2, minor = 1;
    // The XInput version has to be announced before events are selected. From 2.1 on, raw events
    // also arrive while another client holds a grab.
    if (!XQueryExtension(m_display, "XInputExtension", &m_xiOpcode, &event, &error) ||
        XIQueryVersion(m_display, &major, &minor) != Success) {
        forgetConnection(m_display);
        XCloseDisplay(m_display);
        m_display = nullptr;
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    // Master devices only: with all devices, one key press would be reported for the physical
    // keyboard as well as for its master.
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
    XSync(m_display, False);
    // The thread uses the handler, the opcode and the display without a lock, so it starts only
    // once they are all set.
    m_handler = std::move(handler);
    m_thread.start("hotkey-tap", {ConnectionNumber(m_display)},
                   [this](std::span<pollfd> fds, bool woken) { return step(fds[0], woken); });
    return true;
}

void XInputKeySource::stop()
{
    if (!m_thread.isRunning())
        return;
    m_thread.stop();
    // The thread is done with the connection: its grabs go back here.
    if (!m_lost) {
        for (const auto &[code, modifiers] : m_grabbed)
            XUngrabKey(m_display, int(code), modifiers, DefaultRootWindow(m_display));
        XSync(m_display, False);
    }
    // Closed before it is forgotten: closing may itself run into the broken connection, and
    // brokenConnection must still find the display in the set.
    XCloseDisplay(m_display);
    forgetConnection(m_display);
    m_display = nullptr;
    m_grabbed.clear();
    // A key held across stop would otherwise count as a repeat, or as a held modifier, after the
    // next start.
    m_down.clear();
    m_heldModifiers.clear();
}

void XInputKeySource::connectionLost(_XDisplay *, void *source)
{
    static_cast<XInputKeySource *>(source)->m_lost = true;
}

void XInputKeySource::setSwallowed(std::optional<Hotkey> hotkey, bool escape)
{
    {
        std::lock_guard lock(m_grabLock);
        m_wantedHotkey = hotkey;
        m_wantedEscape = escape;
        // Several calls made before the thread gets to them end as one update with the latest
        // values.
        m_grabsDirty = true;
    }
    m_thread.wake();
}

ReaderThread::Next XInputKeySource::step(const pollfd &connection, bool woken)
{
    // The server went away: Xlib may not have noticed yet.
    if (connection.revents & (POLLHUP | POLLERR)) {
        m_lost = true;
        return ReaderThread::Next::end;
    }
    if (woken)
        applyGrabs();
    // Needed even when the socket shows nothing: the XSync in applyGrabs may have moved events
    // into Xlib's own queue, where poll cannot see them.
    readEvents();
    return m_lost ? ReaderThread::Next::end : ReaderThread::Next::wait;
}

void XInputKeySource::readEvents()
{
    while (!m_lost && XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        // While one of our grabs is active the server sends its key-up to us
        // as a core event and no raw release; the raw release, where a
        // server does send one, comes first and has cleared the key already.
        if (event.type == KeyRelease) {
            const auto code = quint32(event.xkey.keycode);
            if (m_down.contains(code))
                dispatch(code, false);
            continue;
        }
        XGenericEventCookie *cookie = &event.xcookie;
        // The core key press of a grab is dropped here too, since its raw press is what gets
        // reported. XGetEventData comes last, so data is fetched only for events that reach the
        // matching XFreeEventData.
        if (cookie->type != GenericEvent || cookie->extension != m_xiOpcode ||
            !XGetEventData(m_display, cookie))
            continue;
        if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
            const auto *raw = static_cast<const XIRawEvent *>(cookie->data);
            dispatch(quint32(raw->detail), cookie->evtype == XI_RawKeyPress);
        }
        XFreeEventData(m_display, cookie);
    }
}

void XInputKeySource::applyGrabs()
{
    std::optional<Hotkey> hotkey;
    bool escape = false;
    {
        std::lock_guard lock(m_grabLock);
        if (!m_grabsDirty)
            return;
        m_grabsDirty = false;
        hotkey = m_wantedHotkey;
        escape = m_wantedEscape;
    }
    const Window root = DefaultRootWindow(m_display);
    // The old grabs all go first; released later, a chord found in both the old and the new
    // settings would lose its new grab.
    for (const auto &[code, modifiers] : m_grabbed)
        XUngrabKey(m_display, int(code), modifiers, root);
    m_grabbed.clear();
    const auto grab = [&](quint32 code, unsigned int modifiers) {
        for (const unsigned int lock : lockVariants) {
            XGrabKey(m_display, int(code), modifiers | lock, root, False, GrabModeAsync,
                     GrabModeAsync);
            // Stored with its lock bits, because an ungrab must name the same modifiers as the
            // grab. One chord adds four entries.
            m_grabbed.append({code, modifiers | lock});
        }
    };
    // A modifier-only shortcut swallows nothing: the modifier must still work.
    if (hotkey && hotkey->kind == Hotkey::Kind::key) {
        if (const auto code = X11KeyTranslation::toX11KeyCode(hotkey->keyCode))
            grab(*code, X11KeyTranslation::x11ModifierMask(hotkey->modifiers));
    }
    if (escape) {
        // X key 9 is Escape. It is grabbed plain and also with the shortcut's modifiers, which may
        // still be down when it is pressed; without modifiers the second grab would only repeat
        // the first.
        grab(9, 0);
        if (hotkey && hotkey->modifiers)
            grab(9, X11KeyTranslation::x11ModifierMask(hotkey->modifiers));
    }
    XSync(m_display, False);
}

void XInputKeySource::dispatch(quint32 x11KeyCode, bool down)
{
    const double now = systemUptime();
    // A match uses up its log entry, so one posted press hides one press from the handler.
    if (m_log.consume(x11KeyCode, down, now)) {
        // Our own chord still changes what is held.
        if (down)
            m_down.insert(x11KeyCode);
        else
            m_down.remove(x11KeyCode);
        const quint16 code = X11KeyTranslation::toKeyCode(x11KeyCode);
        if (X11KeyTranslation::modifierFlag(code))
            down ? (void)m_heldModifiers.insert(code) : (void)m_heldModifiers.remove(code);
        return;
    }
    // Has to be read before the insert below, after which every press would look like a repeat.
    const bool isRepeat = down && m_down.contains(x11KeyCode);
    if (down)
        m_down.insert(x11KeyCode);
    else
        m_down.remove(x11KeyCode);
    const quint16 keyCode = X11KeyTranslation::toKeyCode(x11KeyCode);
    const bool isModifier = X11KeyTranslation::modifierFlag(keyCode) != 0;
    if (isModifier) {
        if (isRepeat)
            return;
        down ? (void)m_heldModifiers.insert(keyCode) : (void)m_heldModifiers.remove(keyCode);
    }
    // Built after the set has changed: a Shift press already carries the shift bit, and its
    // release no longer does, unless the other Shift is still held.
    quint64 flags = 0;
    for (const quint16 held : std::as_const(m_heldModifiers))
        flags |= X11KeyTranslation::modifierFlag(held);
    const auto type = isModifier
                          ? HotkeyTap::EventType::flagsChanged
                          : (down ? HotkeyTap::EventType::keyDown : HotkeyTap::EventType::keyUp);
    m_handler(type, keyCode, flags, isRepeat, now);
}
