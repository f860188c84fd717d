#pragma once

#include "Hotkeys/ShortcutTrigger.h"
#include "Platform/Portal/GlobalShortcutsPortal.h"
#include "Platform/Portal/PortalShortcuts.h"

// The dictation shortcut through the GlobalShortcuts portal: the desktop
// reports its press and its release (hold and tap as on X11). The other
// chords are bound in the same session. The bind is
// answered later, in the desktop's dialog; a refusal is logged there.
// Main thread.
class PortalShortcutTrigger : public ShortcutTrigger
{
public:
    explicit PortalShortcutTrigger(QDBusConnection connection = QDBusConnection::sessionBus());

    Reports reports() const override { return Reports::pressAndRelease; }
    bool start(const std::optional<Hotkey> &preferred, Events events) override;
    void stop() override;
    void setPreferred(const std::optional<Hotkey> &preferred) override;
    GlobalHotkeyService *chords() override { return &m_shortcuts; }

private:
    void bind(const std::optional<Hotkey> &preferred);

    GlobalShortcutsPortal m_portal;
    PortalShortcuts m_shortcuts;
    Events m_events;
};
