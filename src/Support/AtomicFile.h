#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

// Replaces the file at `path` only by a complete new version: the bytes go
// to a new file beside it, which is flushed to disk, closed and renamed over
// the old one. On any failure the old file stays exactly as it was and no
// temporary file is left. A link is followed: its target is replaced, the
// link stays. The new file keeps the old one's permissions. Nothing on
// success, else "<path>: <what failed>" for the caller to report.
[[nodiscard]] std::optional<QString> writeFileAtomically(const QString &path,
                                                         const QByteArray &bytes);

// Moves `path` to `target` by a rename, never by a copy, and never over an
// existing `target`; a folder moves as well as a file. Nothing on success,
// else what failed.
[[nodiscard]] std::optional<QString> moveFileAside(const QString &path, const QString &target);

// Removes from `folder` (not its subfolders) the new files that writes
// killed midway left beside their targets: regular files named as
// writeFileAtomically names them, unchanged for at least `age`, so that a
// write under way elsewhere keeps its file. The number removed.
int removeAbandonedWrites(const QString &folder, std::chrono::seconds age);
