/*
 * Turns a probed session offer into yes-or-no answers and builds the parts of a chosen way. The
 * offers functions read the offer; the keyboard-device one also reads the user's setting. The
 * makers build new objects at each call, but typing and clipboard take their portal from the same
 * SharedRemoteDesktop, so whichever is built first starts the session and the other joins it while
 * that portal is still held.
 */
#include "Platform/Portal/PortalWays.h"

#include "Platform/Clipboard/QtClipboardPasteboard.h"
#include "Platform/Desktop/GnomeShortcutBinding.h"
#include "Platform/Input/KeyboardDeviceReader.h"
#include "Platform/Input/XkbLayoutSource.h"
#include "Platform/Portal/PortalKeyPoster.h"
#include "Platform/Portal/PortalPasteboard.h"
#include "Platform/Portal/PortalShortcutTrigger.h"
#include "Platform/Portal/RemoteDesktopPortal.h"
#include "Platform/Session/UnknownKeyboard.h"
#include "Platform/Wayland/WaylandKeymap.h"
#include "Platform/Wayland/WaylandKeymapLayout.h"
#include "Support/DetachedTask.h"
#include "Support/Settings/UserDefaults.h"

#include <QCoreApplication>

namespace PortalWays {

// The weak pointer keeps no session alive: once the last holder lets go, lock() gives null and the
// next call builds and starts a new portal. Callers get the portal at once while start() runs
// detached, so canType() and hasClipboard() stay false until the start succeeds.
std::shared_ptr<RemoteDesktopPortal> SharedRemoteDesktop::get()
{
    if (auto portal = m_portal.lock())
        return portal;
    auto portal = std::make_shared<RemoteDesktopPortal>(UserDefaults::standard());
    m_portal = portal;
    RemoteDesktopPortal *started = portal.get();
    detachTask([started] { return started->start(); });
    return portal;
}

// portalVersion() gives 0 for an interface that is not listed, so the number serves as the yes or
// no.
bool offersGlobalShortcuts(const SessionOffer &offer)
{
    return offer.wayland &&
           offer.portalVersion(QStringLiteral("org.freedesktop.portal.GlobalShortcuts"));
}

bool offersRemoteDesktop(const SessionOffer &offer)
{
    return offer.wayland &&
           offer.portalVersion(QStringLiteral("org.freedesktop.portal.RemoteDesktop"));
}

// The clipboard works through a RemoteDesktop session, so the Clipboard interface alone is not
// enough.
bool offersClipboard(const SessionOffer &offer)
{
    return offersRemoteDesktop(offer) &&
           offer.portalVersion(QStringLiteral("org.freedesktop.portal.Clipboard"));
}

bool offersGnomeCustomShortcut(const SessionOffer &offer)
{
    return offer.wayland && offer.gnomeCustomShortcuts;
}

bool offersKeyboardDevices(const SessionOffer &offer)
{
    return offer.wayland &&
           UserDefaults::standard().boolValue(QString::fromLatin1(keyboardDevicesKey));
}

std::unique_ptr<ShortcutTrigger> makeShortcutTrigger()
{
    return std::make_unique<PortalShortcutTrigger>();
}

std::unique_ptr<ShortcutBinding> makeGnomeBinding()
{
    return std::make_unique<GnomeShortcutBinding>(QCoreApplication::applicationFilePath());
}

std::unique_ptr<KeyEventSource> makeKeyboardDevices()
{
    return std::make_unique<KeyboardDeviceReader>();
}

TypingParts makeTyping(SharedRemoteDesktop &shared)
{
    // The desktop types the positions with its own keymap, which XWayland
    // mirrors; without XWayland the keymap the XKB defaults name.
    std::unique_ptr<KeyboardLayoutSource> layout;
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        layout = std::make_unique<XkbLayoutSource>();
    else
        layout = std::make_unique<WaylandKeymapLayout>(WaylandKeymap::fromDefaults());
    return {std::make_unique<PortalKeyPoster>(shared.get()), std::move(layout),
            std::make_unique<UnknownKeyboard>()};
}

std::unique_ptr<Pasteboard> makeClipboard(SharedRemoteDesktop &shared)
{
    return std::make_unique<PortalPasteboard>(shared.get(),
                                              std::make_unique<QtClipboardPasteboard>());
}

} // namespace PortalWays
