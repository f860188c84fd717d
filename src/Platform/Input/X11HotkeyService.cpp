/*
 * Turns passive key grabs into registered actions. registerHotKey opens the connection on first
 * use, grabs the chord and stores it by id; the socket notifier then calls readEvents, which
 * matches a press to a registration and hands it to pressed, where the action runs. The chord that
 * is down stays in m_held from its press until its release, and while it is there no other press
 * starts an action.
 */
#include "Platform/Input/X11HotkeyService.h"

#include "Hotkeys/PressedKey.h"
#include "Platform/Input/X11KeyTranslation.h"

#include <QSocketNotifier>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

// A grab matches the modifier state exactly, so a chord is grabbed four times: plain, with Caps
// Lock, with Mod2 (usually Num Lock) and with both.
constexpr unsigned int lockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned int relevantMask = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

bool grabRefused = false;

int recordGrabError(Display *, XErrorEvent *event)
{
    // BadAccess is the server's answer when another client already holds the same grab.
    if (event->error_code == BadAccess)
        grabRefused = true;
    return 0;
}

unsigned int x11Mask(quint32 modifiers)
{
    unsigned int mask = 0;
    if (modifiers & GlobalShortcut::shift)
        mask |= ShiftMask;
    if (modifiers & GlobalShortcut::control)
        mask |= ControlMask;
    if (modifiers & GlobalShortcut::option)
        mask |= Mod1Mask;
    if (modifiers & GlobalShortcut::command)
        mask |= Mod4Mask;
    return mask;
}

} // namespace

X11HotkeyService::X11HotkeyService() = default;

X11HotkeyService::~X11HotkeyService()
{
    // The notifier watches the connection's descriptor, so it goes before XCloseDisplay closes
    // that descriptor.
    m_notifier.reset();
    if (m_display)
        XCloseDisplay(m_display);
}

bool X11HotkeyService::connect()
{
    if (m_display)
        return true;
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return false;
    // A held chord repeats as presses alone, not as release and press pairs
    // that would each run its action again.
    XkbSetDetectableAutoRepeat(m_display, True, nullptr);
    m_notifier =
        std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    return true;
}

bool X11HotkeyService::grab(quint32 keyCode, unsigned int mask, bool on)
{
    const Window root = DefaultRootWindow(m_display);
    // X errors arrive late. This sync brings in those of earlier requests while the previous
    // handler is still set; the sync after the loop brings in those of the grabs before that
    // handler returns.
    XSync(m_display, False);
    grabRefused = false;
    const auto previous = XSetErrorHandler(recordGrabError);
    for (const unsigned int lock : lockVariants) {
        if (on)
            XGrabKey(m_display, int(keyCode), mask | lock, root, False, GrabModeAsync,
                     GrabModeAsync);
        else
            XUngrabKey(m_display, int(keyCode), mask | lock, root);
    }
    XSync(m_display, False);
    XSetErrorHandler(previous);
    return !grabRefused;
}

bool X11HotkeyService::registerHotKey(quint32 signature, quint32 id,
                                      const GlobalShortcut::Combo &combo,
                                      std::function<void()> action)
{
    const auto keyCode = X11KeyTranslation::toX11KeyCode(quint16(combo.keyCode));
    if (!keyCode || !connect())
        return false;
    const unsigned int mask = x11Mask(combo.modifiers);
    if (!grab(*keyCode, mask, true)) {
        // Some of the four variants may have been granted before another was refused, so all of
        // them are given back.
        grab(*keyCode, mask, false);
        return false;
    }
    m_registrations.insert(id, {signature, *keyCode, mask, std::move(action)});
    return true;
}

void X11HotkeyService::unregisterHotKey(quint32 id)
{
    const auto found = m_registrations.constFind(id);
    if (found == m_registrations.cend())
        return;
    grab(found->keyCode, found->mask, false);
    m_registrations.erase(found);
}

void X11HotkeyService::readEvents()
{
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        const auto keyCode = quint32(event.xkey.keycode);
        if (event.type == KeyRelease && m_held && m_held->keyCode == keyCode) {
            // m_held is emptied before release is called, so anything that call leads to finds no
            // chord held.
            const Held held = *std::exchange(m_held, std::nullopt);
            held.press->release(held.alone);
            continue;
        }
        if (event.type != KeyPress)
            continue;
        if (m_held && m_held->keyCode == keyCode && event.xkey.time - m_held->seenAt > 1000) {
            // Repeats come many times a second: this is a new press, and the
            // release of the last one never came.
            std::exchange(m_held, std::nullopt)->press->release(false);
        }
        if (m_held) {
            // While the chord is down its grab brings every key here: a
            // repeat of its own, or another key typed with it.
            if (m_held->keyCode == keyCode)
                m_held->seenAt = event.xkey.time;
            else
                m_held->alone = false;
            continue;
        }
        // Lock bits are dropped here: Control+Alt with Num Lock on arrives as ControlMask |
        // Mod1Mask | Mod2Mask and is compared as ControlMask | Mod1Mask.
        const unsigned int mask = event.xkey.state & relevantMask;
        for (const Registration &registration : std::as_const(m_registrations)) {
            if (registration.signature == GlobalShortcut::signature &&
                registration.keyCode == keyCode && registration.mask == mask) {
                pressed(registration, event.xkey.time);
                // The action may have registered or unregistered hot keys, so the loop must not
                // step on through m_registrations.
                break;
            }
        }
    }
}

void X11HotkeyService::pressed(const Registration &registration, unsigned long time)
{
    const auto press = std::make_shared<PressedKey>();
    m_held = Held{registration.keyCode, press, true, time};
    // A copy, because an action that unregisters its own hot key erases the registration it was
    // started from.
    const auto action = registration.action;
    if (!action)
        return;
    // Declared outside the if so that it lasts until the action has returned.
    std::optional<PressedKeyContext::Acting> acting;
    if (m_presses)
        acting.emplace(*m_presses, press);
    action();
}
