#pragma once

#include "Platform/Session/SessionOffer.h"
#include "Platform/Session/SessionWays.h"

#include <memory>

class RemoteDesktopPortal;

// The ways the desktop portals give a Wayland session, for the session
// chooser, and the one RemoteDesktop session its typing and its clipboard
// share. Main thread.
namespace PortalWays {

// Opens the RemoteDesktop session on first use (the desktop asks the user
// once; the restore token is kept in the standard settings) and hands the
// same one to every later caller.
class SharedRemoteDesktop
{
public:
    std::shared_ptr<RemoteDesktopPortal> get();

private:
    std::weak_ptr<RemoteDesktopPortal> m_portal;
};

// The opt-in setting of the keyboard-device reader (off by default).
inline constexpr char keyboardDevicesKey[] = "hotkey.keyboardDevices";

bool offersGlobalShortcuts(const SessionOffer &offer);
bool offersRemoteDesktop(const SessionOffer &offer);
bool offersClipboard(const SessionOffer &offer);
bool offersGnomeCustomShortcut(const SessionOffer &offer);
// Only once the user turned the reader on.
bool offersKeyboardDevices(const SessionOffer &offer);

std::unique_ptr<ShortcutTrigger> makeShortcutTrigger();
std::unique_ptr<ShortcutBinding> makeGnomeBinding();
std::unique_ptr<KeyEventSource> makeKeyboardDevices();
TypingParts makeTyping(SharedRemoteDesktop &shared);
// Falls back to the X server's clipboard (XWayland) while the session has
// none.
std::unique_ptr<Pasteboard> makeClipboard(SharedRemoteDesktop &shared);

} // namespace PortalWays
