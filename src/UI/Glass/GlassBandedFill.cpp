#include "UI/Glass/GlassBandedFill.h"

#include "UI/Glass/GlassShape.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace GlassBandedFill {

namespace {

// Device rows [first, last) as the painter's logical rectangle across `rect`.
QRectF rows(const QRectF &rect, const QTransform &device, int first, int last)
{
    const double scale = device.m22();
    const double top = (first - device.dy()) / scale;
    const double bottom = (last - device.dy()) / scale;
    return QRectF(rect.left(), top, rect.width(), bottom - top);
}

// Fills `path` clipped to each band of at most `height` device rows in
// [first, last) that the painter's clip reaches, each band split across at
// `columns` (logical x, ascending) so a band's spans stay few.
void fillClipped(QPainter &painter, const QPainterPath &path, const QColor &color,
                 const QRectF &rect, int first, int last, int height,
                 std::initializer_list<double> columns, const QRectF &visible)
{
    const QTransform device = painter.deviceTransform();
    // The outer pieces reach the partly covered columns at either side.
    const double outerLeft =
        (std::floor(rect.left() * device.m11() + device.dx()) - device.dx()) / device.m11();
    const double outerRight =
        (std::ceil(rect.right() * device.m11() + device.dx()) - device.dx()) / device.m11();
    for (int top = first; top < last; top += height) {
        const QRectF band = rows(rect, device, top, std::min(last, top + height));
        if (!band.intersects(visible))
            continue;
        double left = outerLeft;
        auto piece = [&](double right) {
            if (right > left) {
                painter.save();
                painter.setClipRect(QRectF(left, band.top(), right - left, band.height()),
                                    Qt::IntersectClip);
                painter.fillPath(path, color);
                painter.restore();
            }
            left = right;
        };
        for (const double column : columns)
            piece(column);
        piece(outerRight);
    }
}

} // namespace

void fillShape(QPainter &painter, const QRectF &rect, const GlassShape &shape, const QColor &color)
{
    const QTransform device = painter.deviceTransform();
    // Only for the upright transforms widgets paint with; anything else as one fill.
    if (rect.isEmpty() || color.alpha() == 0)
        return;
    if (!device.isAffine() || device.m12() != 0 || device.m21() != 0 || device.m22() <= 0 ||
        device.m11() <= 0) {
        painter.fillPath(shape.path(rect), color);
        return;
    }
    const QRectF visible = painter.hasClipping() ? painter.clipBoundingRect() : rect;
    const double extent = shape.cornerExtent(rect);
    const double scale = device.m22();
    const double deviceTop = rect.top() * scale + device.dy();
    const double deviceBottom = rect.bottom() * scale + device.dy();
    const int first = int(std::floor(deviceTop));
    const int last = int(std::ceil(deviceBottom));
    // The straight middle, on whole device rows inside the corners' reach.
    const int middleTop = std::min(last, int(std::ceil(deviceTop + extent * scale)));
    const int middleBottom = std::max(middleTop, int(std::floor(deviceBottom - extent * scale)));
    // Pieces side by side meet on whole device columns too.
    const auto column = [&device](double x) {
        return (std::round(x * device.m11() + device.dx()) - device.dx()) / device.m11();
    };
    const double cornerLeft = column(rect.left() + extent);
    const double cornerRight = std::max(cornerLeft, column(rect.right() - extent));
    // The corners rasterised from an outline as short as they allow.
    const bool shortens = middleBottom - middleTop > 2;
    const QPainterPath top =
        shortens ? shape.path(QRectF(rect.left(), rect.top(), rect.width(), 2 * extent + 2))
                 : shape.path(rect);
    const QPainterPath bottom = shortens
                                    ? shape.path(QRectF(rect.left(), rect.bottom() - 2 * extent - 2,
                                                        rect.width(), 2 * extent + 2))
                                    : top;
    fillClipped(painter, top, color, rect, first, middleTop, cornerRows, {cornerLeft, cornerRight},
                visible);
    for (int row = middleTop; row < middleBottom; row += straightRows) {
        const QRectF band = rows(rect, device, row, std::min(middleBottom, row + straightRows));
        if (band.intersects(visible))
            painter.fillRect(band, color);
    }
    fillClipped(painter, bottom, color, rect, middleBottom, last, cornerRows,
                {cornerLeft, cornerRight}, visible);
}

} // namespace GlassBandedFill
