#pragma once

#include "Platform/Session/SessionChooser.h"

// The program's ways for each concern, in the order they are preferred.
// A new way is one more entry in this list (StandardSessionWays.cpp), under
// the condition of the offer that it needs.
namespace StandardSessionWays {

SessionChooser chooser();

} // namespace StandardSessionWays
