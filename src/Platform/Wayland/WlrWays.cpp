#include "Platform/Wayland/WlrWays.h"

#include "Platform/Session/UnknownKeyboard.h"
#include "Platform/Wayland/SwayBinding.h"
#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/Wayland/WaylandKeymapLayout.h"
#include "Platform/Wayland/WlrDataControlPasteboard.h"
#include "Platform/Wayland/WlrVirtualKeyboard.h"

namespace WlrWays {
namespace {

std::unique_ptr<WaylandConnection> connect()
{
    return WaylandConnection::open(qEnvironmentVariable("WAYLAND_DISPLAY"));
}

} // namespace

bool offersVirtualKeyboard(const SessionOffer &offer)
{
    return offer.wayland && offer.hasGlobal(QStringLiteral("zwp_virtual_keyboard_manager_v1"));
}

bool offersDataControl(const SessionOffer &offer)
{
    return offer.wayland && offer.hasGlobal(QStringLiteral("zwlr_data_control_manager_v1"));
}

bool offersSwayBinds(const SessionOffer &offer)
{
    return offer.wayland && offer.swayIpc;
}

TypingParts makeTyping()
{
    std::shared_ptr<const WaylandKeymap> keymap = WaylandKeymap::fromDefaults();
    return {std::make_unique<WlrVirtualKeyboard>(connect(), keymap),
            std::make_unique<WaylandKeymapLayout>(keymap), std::make_unique<UnknownKeyboard>()};
}

std::unique_ptr<Pasteboard> makeClipboard()
{
    return std::make_unique<WlrDataControlPasteboard>(connect());
}

std::unique_ptr<ShortcutBinding> makeSwayBinding()
{
    return std::make_unique<SwayBinding>(WaylandKeymap::fromDefaults());
}

} // namespace WlrWays
