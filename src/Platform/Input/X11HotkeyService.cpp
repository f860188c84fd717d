#include "Platform/Input/X11HotkeyService.h"

#include "Platform/Input/X11KeyTranslation.h"

#include <QSocketNotifier>
#include <X11/Xlib.h>

namespace {

constexpr unsigned int lockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned int relevantMask = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

bool grabRefused = false;

int recordGrabError(Display *, XErrorEvent *event)
{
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
    m_notifier =
        std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    return true;
}

bool X11HotkeyService::grab(quint32 keyCode, unsigned int mask, bool on)
{
    const Window root = DefaultRootWindow(m_display);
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
        if (event.type != KeyPress)
            continue;
        const unsigned int mask = event.xkey.state & relevantMask;
        for (const Registration &registration : std::as_const(m_registrations)) {
            if (registration.signature == GlobalShortcut::signature &&
                registration.keyCode == event.xkey.keycode && registration.mask == mask) {
                const auto action = registration.action;
                if (action)
                    action();
                break;
            }
        }
    }
}
