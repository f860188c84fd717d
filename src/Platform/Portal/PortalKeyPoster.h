#pragma once

#include "Output/KeyEventPosting.h"

class RemoteDesktopPortal;

// Key events typed through the RemoteDesktop portal's session. The desktop
// applies its own keyboard layout to the positions, as to a real keyboard.
// Main thread; the portal outlives the poster.
class PortalKeyPoster : public KeyEventPosting
{
public:
    explicit PortalKeyPoster(RemoteDesktopPortal &portal)
        : m_portal(portal)
    {}

    // False while no session types (not yet started, refused, lost).
    bool post(quint32 x11KeyCode, bool down) override;

private:
    RemoteDesktopPortal &m_portal;
};
