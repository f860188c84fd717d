#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>

#include <functional>

class QPainter;

// Soft shadows under drawn content of the recorder (bars, symbols, white
// text on any desktop), shadows first and the content above them.
namespace RecorderShadows {

struct Shadow
{
    QColor color;
    double radius = 0;
    double offsetY = 0;
};

// The floating halo: two dark shadows that keep white content legible.
QList<Shadow> floatingHalo();

// Paints `content` (drawn by the callback into a transparent layer of
// `size` at `origin`) with `shadows` under it, then the content itself.
void paint(QPainter &painter, const QRectF &rect, const QList<Shadow> &shadows,
           const std::function<void(QPainter &)> &content);

} // namespace RecorderShadows
