#pragma once

#include <QString>

// Shows a file in the desktop's file manager.
namespace FileReveal {

// Selects `path` in a file manager; when none answers the standard request,
// opens the folder `root` instead.
void select(const QString &path, const QString &root);

} // namespace FileReveal
