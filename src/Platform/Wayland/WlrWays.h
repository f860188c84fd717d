#pragma once

#include "Platform/Session/SessionOffer.h"
#include "Platform/Session/SessionWays.h"

// The ways a wlroots compositor gives: typing through its virtual keyboard,
// the clipboard through data-control, the shortcut through its own binds.
// Each maker opens its own connection to WAYLAND_DISPLAY; main thread.
namespace WlrWays {

bool offersVirtualKeyboard(const SessionOffer &offer);
bool offersDataControl(const SessionOffer &offer);
bool offersSwayBinds(const SessionOffer &offer);

TypingParts makeTyping();
std::unique_ptr<Pasteboard> makeClipboard();
std::unique_ptr<ShortcutBinding> makeSwayBinding();

} // namespace WlrWays
