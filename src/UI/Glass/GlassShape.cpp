#include "UI/Glass/GlassShape.h"

#include <algorithm>

namespace {

// Each corner starts this many radii away from the corner point, with its
// control points pulled towards the corner: the curvature then grows
// gradually from the edges instead of jumping as a quarter circle's does.
constexpr double cornerReach = 1.28;
constexpr double cornerControl = 0.36;

} // namespace

QPainterPath continuousRoundedRect(const QRectF &rect, double radius)
{
    QPainterPath path;
    if (rect.isEmpty())
        return path;
    const double halfShort = std::min(rect.width(), rect.height()) / 2.0;
    radius = std::clamp(radius, 0.0, halfShort);
    if (radius <= 0) {
        path.addRect(rect);
        return path;
    }
    // Near capsule size the smoothed corner cannot fit; a plain arc is exact there.
    const double reach = std::min(radius * cornerReach, halfShort);
    if (reach < radius * cornerReach * 0.999) {
        path.addRoundedRect(rect, radius, radius);
        return path;
    }
    const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    // Control points sit this far from the corner point along each edge.
    const double k = reach * cornerControl;
    path.moveTo(l + reach, t);
    path.lineTo(r - reach, t);
    path.cubicTo(r - k, t, r, t + k, r, t + reach);
    path.lineTo(r, b - reach);
    path.cubicTo(r, b - k, r - k, b, r - reach, b);
    path.lineTo(l + reach, b);
    path.cubicTo(l + k, b, l, b - k, l, b - reach);
    path.lineTo(l, t + reach);
    path.cubicTo(l, t + k, l + k, t, l + reach, t);
    path.closeSubpath();
    return path;
}

double GlassShape::effectiveRadius(const QRectF &rect) const
{
    const double halfShort = std::min(rect.width(), rect.height()) / 2.0;
    switch (m_type) {
    case Type::roundedRectangle:
        return std::clamp(m_cornerRadius, 0.0, halfShort);
    case Type::capsule:
    case Type::circle:
        return halfShort;
    }
    return 0;
}

double GlassShape::cornerExtent(const QRectF &rect) const
{
    const double halfShort = std::min(rect.width(), rect.height()) / 2.0;
    switch (m_type) {
    case Type::roundedRectangle:
        return std::min(std::clamp(m_cornerRadius, 0.0, halfShort) * cornerReach, halfShort);
    case Type::capsule:
        return halfShort;
    case Type::circle:
        return rect.height() / 2.0;
    }
    return 0;
}

QPainterPath GlassShape::path(const QRectF &rect) const
{
    QPainterPath path;
    switch (m_type) {
    case Type::roundedRectangle:
        return continuousRoundedRect(rect, m_cornerRadius);
    case Type::capsule: {
        const double radius = std::min(rect.width(), rect.height()) / 2.0;
        path.addRoundedRect(rect, radius, radius);
        return path;
    }
    case Type::circle: {
        const double side = std::min(rect.width(), rect.height());
        path.addEllipse(
            QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side));
        return path;
    }
    }
    return path;
}

QPainterPath GlassShape::insetPath(const QRectF &rect, double amount) const
{
    const QRectF inner = rect.adjusted(amount, amount, -amount, -amount);
    if (m_type == Type::roundedRectangle)
        return continuousRoundedRect(inner, std::max(0.0, m_cornerRadius - amount));
    return path(inner);
}
