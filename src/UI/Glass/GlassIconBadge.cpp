/*
 * Paints a symbol on a rounded square whose corner and symbol sizes are fixed shares of the badge
 * size: at 32 the corner radius is 10.24 and the symbol 14.72.
 */
#include "UI/Glass/GlassIconBadge.h"

#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"

#include <QPainter>

#include <cmath>

GlassIconBadge::GlassIconBadge(const QString &systemImage, double size, std::optional<QColor> tint,
                               QWidget *parent)
    : QWidget(parent)
    , m_systemImage(systemImage)
    , m_size(size)
    , m_tint(tint)
{
    // Widgets have whole-pixel sizes, so 32.5 becomes 33, while painting works with the exact
    // m_size. sizeHint() rounds in the same way and agrees with the fixed size.
    const int side = int(std::lround(size));
    setFixedSize(side, side);
    // Clicks on the badge reach the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize GlassIconBadge::sizeHint() const
{
    const int side = int(std::lround(m_size));
    return {side, side};
}

void GlassIconBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, m_size, m_size);
    const GlassShape shape = GlassShape::roundedRectangle(cornerRadius(m_size));
    if (m_tint) {
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
        gradient.setColorAt(0, scaledOpacity(*m_tint, 0.55));
        gradient.setColorAt(1, scaledOpacity(*m_tint, 0.35));
        painter.fillPath(shape.path(bounds), gradient);
    } else {
        painter.fillPath(shape.path(bounds), whiteAt(0.14));
    }
    GlassSymbols::paint(painter, m_systemImage, bounds, symbolSize(m_size), whiteAt(0.9));
    // The rim comes last, so neither the fill nor the symbol covers it.
    GlassSurface::paintRim(painter, bounds, shape, GlassColor::rim(0.45, 0.08));
}
