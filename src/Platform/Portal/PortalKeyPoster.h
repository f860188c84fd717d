#pragma once

#include "Output/KeyEventPosting.h"

#include <memory>

class RemoteDesktopPortal;

// Key events typed through the RemoteDesktop portal's session. The desktop
// applies its own keyboard layout to the positions, as to a real keyboard.
// Main thread; shares the session with the portal's clipboard.
class PortalKeyPoster : public KeyEventPosting
{
public:
    explicit PortalKeyPoster(std::shared_ptr<RemoteDesktopPortal> portal)
        : m_portal(std::move(portal))
    {}

    // False while no session types (not yet started, refused, lost).
    bool post(quint32 x11KeyCode, bool down) override;
    // Ready once the session types; refused also while the desktop still
    // asks the user, lost after the desktop ended the session (the user may
    // have stopped it: it is asked again at the next start, not now).
    Availability availability() const override;

private:
    std::shared_ptr<RemoteDesktopPortal> m_portal;
};
