/*
 * Posts X key codes as evdev codes through the shared portal session and reports that session's
 * state as this poster's availability.
 */
#include "Platform/Portal/PortalKeyPoster.h"

#include "Platform/Portal/RemoteDesktopPortal.h"

namespace {
// X key codes are evdev codes moved up by 8.
constexpr quint32 portalX11Offset = 8;
} // namespace

bool PortalKeyPoster::post(quint32 x11KeyCode, bool down)
{
    // Lower codes would wrap around in the unsigned subtraction below; 38, for example, goes out
    // as 30.
    if (x11KeyCode < portalX11Offset)
        return false;
    return m_portal->postKeycode(x11KeyCode - portalX11Offset, down);
}

KeyEventPosting::Availability PortalKeyPoster::availability() const
{
    switch (m_portal->state()) {
    case RemoteDesktopPortal::State::started:
        return m_portal->canType() ? Availability::ready : Availability::refused;
    case RemoteDesktopPortal::State::lost:
        return Availability::lost;
    case RemoteDesktopPortal::State::idle:
    case RemoteDesktopPortal::State::starting:
    case RemoteDesktopPortal::State::refused:
        break;
    }
    return Availability::refused;
}
