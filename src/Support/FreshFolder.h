#pragma once

#include <QString>

// A new folder of our own under `base`, named "<prefix>-<pid>-XXXXXX": made
// 0700 by mkdtemp, which fails rather than reuse anything that already has
// the name (the temporary folder is shared). Throws std::runtime_error.
QString makeFreshFolder(const QString &base, const QString &prefix);
