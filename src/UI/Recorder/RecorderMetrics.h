#pragma once

#include <QRectF>

// Where the compact pill's legibility capsule goes, in the pill's
// coordinates (origin top left).
namespace RecorderMetrics {

QRectF compactHaloRect(bool showsTimer, int statusLines);

} // namespace RecorderMetrics
