#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>

// How fast the backdrops' ambient motion is drawn, and where it is not.
// The gradient's drift is slow: a frame 50 ms after the last moves no pixel
// by much more than one level of an 8-bit colour, so drawing more often
// costs without showing more. A renderer that draws GL on the processor (a
// virtual machine, a remote session) spends cores on every frame, so there
// the backdrops draw still, as reduced motion leaves them.
namespace BackdropMotion {

inline constexpr std::chrono::milliseconds driftInterval{50};

// Whether a GL_RENDERER string names a renderer that draws on the processor.
bool isSoftwareRenderer(QByteArrayView renderer);

// The GL_RENDERER string of a context made on this display; empty where
// none can be made (and on the offscreen platform, which draws no GL).
// Read once per process, on the GUI thread.
QByteArray glRenderer();

// Whether the display's GL renders in software; decided once per process
// and logged once when it does.
bool rendersInSoftware();

} // namespace BackdropMotion
