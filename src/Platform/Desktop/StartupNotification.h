#pragma once

#include <QByteArray>

// The X11 startup-notification protocol's last step: the launcher that
// started a program shows a busy cursor or task-bar entry until the program
// says, under the launch's id, that it is up. A second launch that only
// brought the running copy forward ends its launch this way.
namespace StartupNotification {

// An id as launchers pass it in DESKTOP_STARTUP_ID: printable ASCII without
// quotes or backslashes, at most 200 bytes; anything else counts as none.
bool isValidId(const QByteArray &id);
// Broadcasts "remove: ID=<id>" on the display; nothing for an invalid id.
void complete(const QByteArray &id);

} // namespace StartupNotification
