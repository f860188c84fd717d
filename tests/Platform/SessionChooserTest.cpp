#include "Platform/Portal/PortalWays.h"
#include "Platform/Session/StandardSessionWays.h"
#include "Platform/Wayland/SwayBinding.h"
#include "Support/Settings/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

// Which ways a session gets, from what it offers alone.
struct OfferCase
{
    const char *name;
    SessionOffer offer;
    const char *shortcut;
    const char *typing;
    const char *clipboard;
};

SessionOffer wlroots(bool x11)
{
    SessionOffer offer;
    offer.x11 = x11;
    offer.wayland = true;
    offer.swayIpc = true;
    offer.waylandGlobals = {QStringLiteral("wl_seat"),
                            QStringLiteral("zwp_virtual_keyboard_manager_v1"),
                            QStringLiteral("zwlr_data_control_manager_v1")};
    return offer;
}

SessionOffer waylandWith(QSet<QString> globals)
{
    SessionOffer offer;
    offer.x11 = true;
    offer.wayland = true;
    offer.waylandGlobals = std::move(globals);
    return offer;
}

// A desktop of the portals: `portals` names them without their prefix.
SessionOffer portalDesktop(const QStringList &portals, bool gnomeShortcuts)
{
    SessionOffer offer = waylandWith({QStringLiteral("wl_seat")});
    for (const QString &portal : portals)
        offer.portals.insert(QStringLiteral("org.freedesktop.portal.") + portal, 1);
    offer.gnomeCustomShortcuts = gnomeShortcuts;
    return offer;
}

class SessionChooserTest : public ::testing::TestWithParam<OfferCase>
{};

TEST_P(SessionChooserTest, PicksTheFirstWayTheSessionOffers)
{
    const SessionWays ways = StandardSessionWays::chooser().choose(GetParam().offer);
    EXPECT_EQ(ways.shortcut.id, QLatin1String(GetParam().shortcut));
    EXPECT_EQ(ways.typing.id, QLatin1String(GetParam().typing));
    EXPECT_EQ(ways.clipboard.id, QLatin1String(GetParam().clipboard));
    // Each way can be built: exactly one maker of the shortcut is set.
    EXPECT_EQ(int(bool(ways.shortcut.keyEvents)) + int(bool(ways.shortcut.trigger)) +
                  int(bool(ways.shortcut.binding)),
              1);
    EXPECT_TRUE(ways.typing.make);
    EXPECT_TRUE(ways.clipboard.make);
}

const OfferCase offers[] = {
    {"x11Session",
     [] {
         SessionOffer offer;
         offer.x11 = true;
         return offer;
     }(),
     "x11", "x11", "qt"},
    // XWayland answers too, but reaches only its own windows.
    {"swayWithXWayland", wlroots(true), "sway-binds", "wlr-virtual-keyboard", "wlr-data-control"},
    {"swayWithoutXWayland", wlroots(false), "sway-binds", "wlr-virtual-keyboard",
     "wlr-data-control"},
    // Another wlroots compositor: the same protocols, no sway socket.
    {"otherWlroots",
     waylandWith({QStringLiteral("zwp_virtual_keyboard_manager_v1"),
                  QStringLiteral("zwlr_data_control_manager_v1")}),
     "desktop-shortcut", "wlr-virtual-keyboard", "wlr-data-control"},
    // A desktop of none of these protocols: nothing to type with.
    {"waylandWithoutProtocols", waylandWith({QStringLiteral("wl_seat")}), "desktop-shortcut",
     "none", "qt"},
    {"clipboardOnly", waylandWith({QStringLiteral("zwlr_data_control_manager_v1")}),
     "desktop-shortcut", "none", "wlr-data-control"},
    {"portalsOfGnome48",
     portalDesktop({QStringLiteral("GlobalShortcuts"), QStringLiteral("RemoteDesktop"),
                    QStringLiteral("Clipboard")},
                   true),
     "global-shortcuts-portal", "remote-desktop-portal", "clipboard-portal"},
    // No shortcuts portal: the custom shortcut GNOME's settings take.
    {"portalsOfGnome43", portalDesktop({QStringLiteral("RemoteDesktop")}, true),
     "gnome-custom-shortcut", "remote-desktop-portal", "qt"},
    {"portalsOfPlasma",
     portalDesktop({QStringLiteral("GlobalShortcuts"), QStringLiteral("RemoteDesktop")}, false),
     "global-shortcuts-portal", "remote-desktop-portal", "qt"},
    // The clipboard portal works only through a remote desktop session.
    {"clipboardPortalAlone", portalDesktop({QStringLiteral("Clipboard")}, false),
     "desktop-shortcut", "none", "qt"},
};

INSTANTIATE_TEST_SUITE_P(Offers, SessionChooserTest, ::testing::ValuesIn(offers),
                         [](const auto &info) { return std::string(info.param.name); });

// The keyboard-device reader only once the user turned it on, and then
// before the press-only binds: it gives hold on a bare key.
TEST(SessionChooserOptInTest, TheDeviceReaderComesOnlyWhenTurnedOn)
{
    const SessionOffer gnome43 = portalDesktop({QStringLiteral("RemoteDesktop")}, true);
    const QString key = QString::fromLatin1(PortalWays::keyboardDevicesKey);
    UserDefaults::standard().set(key, true);
    const SessionWays on = StandardSessionWays::chooser().choose(gnome43);
    const SessionWays sway = StandardSessionWays::chooser().choose(wlroots(true));
    UserDefaults::standard().remove(key);
    EXPECT_EQ(on.shortcut.id, QStringLiteral("keyboard-devices"));
    EXPECT_TRUE(on.shortcut.keyEvents);
    EXPECT_EQ(sway.shortcut.id, QStringLiteral("sway-binds"))
        << "the compositor's binds hold already";
    EXPECT_EQ(StandardSessionWays::chooser().choose(gnome43).shortcut.id,
              QStringLiteral("gnome-custom-shortcut"));
}

struct BindCase
{
    const char *name;
    Hotkey hotkey;
    const char *press;
};

class SwayBindingTest : public ::testing::TestWithParam<BindCase>
{};

// The lines the settings show: the press and the release of the same keys.
TEST_P(SwayBindingTest, BindsThePressAndTheRelease)
{
    qputenv("XKB_DEFAULT_LAYOUT", "us");
    const SwayBinding binding(WaylandKeymap::fromDefaults());
    qunsetenv("XKB_DEFAULT_LAYOUT");
    const QString keys = QString::fromLatin1(GetParam().press);
    EXPECT_EQ(
        binding.lines(GetParam().hotkey),
        (QStringList{
            QStringLiteral("bindsym --no-repeat %1 exec velmora --dictation press").arg(keys),
            QStringLiteral("bindsym --release %1 exec velmora --dictation release").arg(keys)}));
}

const BindCase binds[] = {
    {"rightAlt", Hotkey::defaultHotkey(Hotkey::RightAltRole::alt), "Alt_R"},
    {"rightCtrl", Hotkey::defaultHotkey(Hotkey::RightAltRole::altGr), "Control_R"},
    {"chord", Hotkey{Hotkey::Kind::key, 2, Hotkey::control | Hotkey::shift}, "Ctrl+Shift+d"},
};

INSTANTIATE_TEST_SUITE_P(Hotkeys, SwayBindingTest, ::testing::ValuesIn(binds),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
