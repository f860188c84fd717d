#pragma once

#include <QPainterPath>
#include <QRectF>

// The outlines of the kit: rounded rectangles and capsules with the
// continuous (curvature-smoothed) corner, and circles.
class GlassShape
{
public:
    enum class Type { roundedRectangle, capsule, circle };

    static GlassShape roundedRectangle(double cornerRadius)
    {
        return GlassShape(Type::roundedRectangle, cornerRadius);
    }
    static GlassShape capsule() { return GlassShape(Type::capsule, 0); }
    static GlassShape circle() { return GlassShape(Type::circle, 0); }

    Type type() const { return m_type; }
    double cornerRadius() const { return m_cornerRadius; }
    // The radius actually used in a rectangle (capsules use half the short side).
    double effectiveRadius(const QRectF &rect) const;
    // How far from each side the outline curves in `rect`: between that
    // band along the top and along the bottom the outline runs straight.
    double cornerExtent(const QRectF &rect) const;

    QPainterPath path(const QRectF &rect) const;
    // The outline moved inwards by `amount` on every side (for strokes that
    // must stay inside the shape).
    QPainterPath insetPath(const QRectF &rect, double amount) const;

    bool operator==(const GlassShape &) const = default;

private:
    GlassShape(Type type, double radius)
        : m_type(type)
        , m_cornerRadius(radius)
    {}

    Type m_type;
    double m_cornerRadius;
};

// A rounded rectangle whose corners ease into the straight edges instead of
// meeting them with a circular arc.
QPainterPath continuousRoundedRect(const QRectF &rect, double radius);
