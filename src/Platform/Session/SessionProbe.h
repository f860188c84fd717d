#pragma once

#include "Platform/Session/SessionOffer.h"

#include <QStringList>

// Finds out what the session offers: connects to the X server and the
// Wayland compositor named in the environment, lists the compositor's
// globals, and asks the desktop portal which interfaces it has. Main
// thread, once at start; every step is bounded, a missing part is "not
// offered".
namespace SessionProbe {

// The portal interfaces asked for (each with its "version" property).
QStringList portalInterfaces();

SessionOffer probe();

// The globals the compositor on `waylandDisplay` advertises; nothing when it
// does not answer. Empty `waylandDisplay`: none.
QSet<QString> waylandGlobals(const QString &waylandDisplay);

} // namespace SessionProbe
