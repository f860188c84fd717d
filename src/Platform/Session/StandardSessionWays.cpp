#include "Platform/Session/StandardSessionWays.h"

#include "Platform/Clipboard/QtClipboardPasteboard.h"
#include "Platform/Input/X11KeyboardState.h"
#include "Platform/Input/XInputKeySource.h"
#include "Platform/Input/XTestKeyPoster.h"
#include "Platform/Input/XkbLayoutSource.h"
#include "Platform/Portal/PortalWays.h"
#include "Platform/Session/DesktopShortcutBinding.h"
#include "Platform/Session/NoTyping.h"
#include "Platform/Wayland/WlrWays.h"

namespace StandardSessionWays {
namespace {

// An X11 session: the X server reaches every program. Under Wayland it
// reaches only XWayland's, so the X11 ways are never chosen there.
bool x11Session(const SessionOffer &offer)
{
    return offer.x11 && !offer.wayland;
}

bool always(const SessionOffer &)
{
    return true;
}

void addShortcutWays(SessionChooser &chooser)
{
    chooser.addShortcutWay(
        {QStringLiteral("x11"), [] { return std::make_unique<XInputKeySource>(); }, {}, {}},
        x11Session);
    chooser.addShortcutWay(
        {QStringLiteral("global-shortcuts-portal"), {}, PortalWays::makeShortcutTrigger, {}},
        PortalWays::offersGlobalShortcuts);
    chooser.addShortcutWay({QStringLiteral("sway-binds"), {}, {}, WlrWays::makeSwayBinding},
                           WlrWays::offersSwayBinds);
    // The user turned it on for hold on a bare key: before the press-only binds.
    chooser.addShortcutWay(
        {QStringLiteral("keyboard-devices"), PortalWays::makeKeyboardDevices, {}, {}},
        PortalWays::offersKeyboardDevices);
    chooser.addShortcutWay(
        {QStringLiteral("gnome-custom-shortcut"), {}, {}, PortalWays::makeGnomeBinding},
        PortalWays::offersGnomeCustomShortcut);
    chooser.addShortcutWay({QStringLiteral("desktop-shortcut"),
                            {},
                            {},
                            [] { return std::make_unique<DesktopShortcutBinding>(); }},
                           always);
}

void addTypingWays(SessionChooser &chooser,
                   const std::shared_ptr<PortalWays::SharedRemoteDesktop> &remoteDesktop)
{
    chooser.addTypingWay({QStringLiteral("x11"),
                          [] {
                              return TypingParts{std::make_unique<XTestKeyPoster>(),
                                                 std::make_unique<XkbLayoutSource>(),
                                                 std::make_unique<X11KeyboardState>()};
                          }},
                         x11Session);
    // A compositor's own keyboard asks for no grant: before the portal's.
    chooser.addTypingWay({QStringLiteral("wlr-virtual-keyboard"), WlrWays::makeTyping},
                         WlrWays::offersVirtualKeyboard);
    chooser.addTypingWay({QStringLiteral("remote-desktop-portal"),
                          [remoteDesktop] { return PortalWays::makeTyping(*remoteDesktop); }},
                         PortalWays::offersRemoteDesktop);
    chooser.addTypingWay({QStringLiteral("none"), NoTyping::make}, always);
}

void addClipboardWays(SessionChooser &chooser,
                      const std::shared_ptr<PortalWays::SharedRemoteDesktop> &remoteDesktop)
{
    chooser.addClipboardWay({QStringLiteral("wlr-data-control"), WlrWays::makeClipboard},
                            WlrWays::offersDataControl);
    chooser.addClipboardWay({QStringLiteral("clipboard-portal"),
                             [remoteDesktop] { return PortalWays::makeClipboard(*remoteDesktop); }},
                            PortalWays::offersClipboard);
    // Qt's clipboard, last, is the X server's, which XWayland keeps in step
    // with the session's.
    chooser.addClipboardWay(
        {QStringLiteral("qt"), [] { return std::make_unique<QtClipboardPasteboard>(); }}, always);
}

} // namespace

SessionChooser chooser()
{
    SessionChooser chooser;
    addShortcutWays(chooser);
    // The portal's typing and clipboard work through one session.
    const auto remoteDesktop = std::make_shared<PortalWays::SharedRemoteDesktop>();
    addTypingWays(chooser, remoteDesktop);
    addClipboardWays(chooser, remoteDesktop);
    return chooser;
}

} // namespace StandardSessionWays
