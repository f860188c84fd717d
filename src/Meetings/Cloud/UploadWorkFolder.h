#pragma once

#include <QString>

// The folder the upload copies of meeting tracks are written to. Meeting
// audio must not land where another user can read it or plant a link, so it
// is per user (under $XDG_RUNTIME_DIR, else the cache folder) and 0700.
namespace UploadWorkFolder {

QString defaultPath();

// Creates `path` with mode 0700, or takes it as it is when it is a real
// folder owned by this user (narrowing its mode to 0700). Throws
// TrackUploadError for a link, a file or a folder of someone else.
void prepare(const QString &path);

} // namespace UploadWorkFolder
