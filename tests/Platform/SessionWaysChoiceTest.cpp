/*
 * Hands made-up session offers to the standard chooser and checks which shortcut, typing and
 * clipboard way comes back. The offers are filled in by hand, so no running desktop has to match
 * them. The one input from outside an offer is the stored device reader setting, which each case
 * writes to the shared standard defaults before it chooses.
 */
#include "Platform/Portal/PortalWays.h"
#include "Platform/Session/StandardSessionWays.h"
#include "Support/Settings/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

const QString globalShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString remoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString clipboard = QStringLiteral("org.freedesktop.portal.Clipboard");

struct Choice
{
    const char *session;
    SessionOffer offer;
    bool keyboardDevices;
    QString shortcut, typing, pasteboard;
};

// X11 is offered here too, so these cases also show that an X server within reach does not pull a
// Wayland session to the X11 ways.
SessionOffer wayland(QHash<QString, uint> portals, bool gnomeShortcuts = false)
{
    SessionOffer offer;
    offer.x11 = true; // XWayland
    offer.wayland = true;
    offer.waylandGlobals = {QStringLiteral("wl_seat")};
    offer.portals = std::move(portals);
    offer.gnomeCustomShortcuts = gnomeShortcuts;
    return offer;
}

// Which way each session gets: chosen by what it offers, in the order the
// ways rank, the device reader only when the user turned it on.
TEST(SessionWaysChoiceTest, EachSessionGetsTheBestWayItOffers)
{
    SessionOffer x11;
    x11.x11 = true;
    SessionOffer sway = wayland({});
    sway.waylandGlobals = {QStringLiteral("zwp_virtual_keyboard_manager_v1"),
                           QStringLiteral("zwlr_data_control_manager_v1")};
    sway.swayIpc = true;
    // The two GNOME 43 cases differ only in the device reader setting, which moves the shortcut
    // from gnome-custom-shortcut to keyboard-devices. Plasma has it on as well and still gets the
    // portal, so the portal ranks above the reader.
    const Choice choices[] = {
        {"X11", x11, false, QStringLiteral("x11"), QStringLiteral("x11"), QStringLiteral("qt")},
        {"GNOME 48", wayland({{globalShortcuts, 1}, {remoteDesktop, 2}, {clipboard, 1}}, true),
         false, QStringLiteral("global-shortcuts-portal"), QStringLiteral("remote-desktop-portal"),
         QStringLiteral("clipboard-portal")},
        {"GNOME 43", wayland({{remoteDesktop, 1}}, true), false,
         QStringLiteral("gnome-custom-shortcut"), QStringLiteral("remote-desktop-portal"),
         QStringLiteral("qt")},
        {"GNOME 43, device reader on", wayland({{remoteDesktop, 1}}, true), true,
         QStringLiteral("keyboard-devices"), QStringLiteral("remote-desktop-portal"),
         QStringLiteral("qt")},
        {"Plasma 5.27", wayland({{globalShortcuts, 1}, {remoteDesktop, 1}}), true,
         QStringLiteral("global-shortcuts-portal"), QStringLiteral("remote-desktop-portal"),
         QStringLiteral("qt")},
        {"sway", sway, false, QStringLiteral("sway-binds"), QStringLiteral("wlr-virtual-keyboard"),
         QStringLiteral("wlr-data-control")},
        {"a Wayland session with none", wayland({}), false, QStringLiteral("desktop-shortcut"),
         QStringLiteral("none"), QStringLiteral("qt")},
    };
    const QString key = QString::fromLatin1(PortalWays::keyboardDevicesKey);
    for (const Choice &choice : choices) {
        SCOPED_TRACE(choice.session);
        // Written for false as well: sway comes right after Plasma's true and would otherwise
        // inherit it.
        UserDefaults::standard().set(key, choice.keyboardDevices);
        const SessionWays ways = StandardSessionWays::chooser().choose(choice.offer);
        EXPECT_EQ(ways.shortcut.id, choice.shortcut);
        EXPECT_EQ(ways.typing.id, choice.typing);
        EXPECT_EQ(ways.clipboard.id, choice.pasteboard);
    }
    // Leaves the key unset for whatever uses the standard store next in this process.
    UserDefaults::standard().remove(key);
}

} // namespace
