#pragma once

#include "Output/AppIdentity.h"

struct _XDisplay;

namespace AppIdentity {

// A top-level X window: _GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE,
// WM_CLASS matched to an installed entry, else the WM_CLASS class, else the
// process of _NET_WM_PID. Empty when the window tells nothing. The caller's
// thread owns `display`.
Identity ofWindow(_XDisplay *display, unsigned long window);
Identity ofWindow(_XDisplay *display, unsigned long window, const DesktopEntries &entries);

} // namespace AppIdentity
