#pragma once

#include "Platform/Session/SessionWays.h"

// The typing way of a session that offers none: every post fails, so a
// paste leaves the text on the clipboard and says to press Ctrl+V.
namespace NoTyping {

TypingParts make();

} // namespace NoTyping
