#pragma once

#include "UI/Main/MainSection.h"

#include <QString>
#include <QStringList>

// Starts a fresh copy of the application and ends this one's event loop,
// for changes that only take effect at launch (the interface language, a
// permission the desktop grants to new processes only).
namespace AppRelauncher {

// The new copy is told this process's id (VELMORA_REPLACES_PID) so that it
// starts instead of handing off to the copy that is quitting. When it
// cannot be started, the failure is logged and this copy keeps running.
void relaunch();

// The same with an explicit program; true when it was started and this
// copy's quit is queued.
bool relaunch(const QString &program, const QStringList &arguments);

// The arguments that have the new copy open its main window on `section`.
QStringList openingOn(MainSection section);

} // namespace AppRelauncher
