#pragma once

#include <QString>

#include <optional>

// Files written at build time (the dusk backdrop's picture and loop, the
// faces with tabular digits): next to the installed program (share/velmora)
// or in the build tree.
namespace GeneratedAssets {
std::optional<QString> find(const QString &name);
} // namespace GeneratedAssets
