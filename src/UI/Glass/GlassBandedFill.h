#pragma once

#include <QColor>
#include <QRectF>

class GlassShape;
class QPainter;

// Fills that the painting thread does itself. Qt's raster engine hands a
// blend of more than about a hundred spans to its thread pool in pieces and
// waits for every piece; on a busy machine those threads start late and a
// tall translucent panel holds the frame for tens of milliseconds. Painted a
// band of device rows at a time, each blend stays under that size. Band
// edges fall on whole device rows, so translucent bands meet without seams.
namespace GlassBandedFill {

// The most device rows one straight band covers, and one band of a curved
// corner (whose rows hold many partly covered pixels each).
inline constexpr int straightRows = 24;
inline constexpr int cornerRows = 8;

// `shape` in `rect` filled with `color`.
void fillShape(QPainter &painter, const QRectF &rect, const GlassShape &shape, const QColor &color);

} // namespace GlassBandedFill
