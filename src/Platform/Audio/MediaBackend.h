#pragma once

#include <QByteArray>
#include <QtGlobal>

// Qt Multimedia picks its backend once, when the first player or sound
// effect of the process is built, and keeps it. Debian's GStreamer backend
// lacks the H.264 decoder of the backdrop's video loop (and crashes building
// its pipeline without it), so every process chooses FFmpeg at its start,
// before anything of Qt Multimedia exists. A backend named in the
// environment stays.
namespace MediaBackend {

inline void chooseForProcess()
{
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", QByteArrayLiteral("ffmpeg"));
}

} // namespace MediaBackend
