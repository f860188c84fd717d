#pragma once

#include <QSize>

class QPainter;

// A dusk landscape over a still lake: a sky from night teal to a warm
// horizon, a low sun, ridges in silhouette, faint stars and drifting haze.
// Everything that moves is periodic in `phase` (0 ... 1), so the frame at
// phase 1 equals the one at phase 0 and a loop of phases is seamless.
namespace DuskScene {
void paint(QPainter &painter, const QSize &size, double phase);
}
