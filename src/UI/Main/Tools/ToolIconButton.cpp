/*
 * Paints a round symbol button whose brightness follows a hover spring and whose shrink and
 * dimming come from ToolPressStyle. Enter and leave events move the spring's target, each change
 * of the spring asks for a repaint, and paintEvent blends the resting and hovered looks by the
 * spring's value. Both the hit area and the painted shape are circles.
 */
#include "UI/Main/Tools/ToolIconButton.h"

#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Main/Tools/ToolPressStyle.h"

#include <QPainter>

#include <cmath>

ToolIconButton::ToolIconButton(const QString &systemImage, const QString &label, double size,
                               QWidget *parent)
    : QAbstractButton(parent)
    , m_systemImage(systemImage)
    , m_size(size)
    , m_hover(new SpringValue(0, kitSpring, this))
    , m_press(new ToolPressStyle(this))
{
    const int side = int(std::lround(size));
    setFixedSize(side, side);
    setToolTip(label);
    setAccessibleName(label);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(m_hover, &SpringValue::changed, this, qOverload<>(&QWidget::update));
}

// A disabled button has one look whether hovered or not, so the blend in paintEvent stays flat for
// it even while the spring moves.
ToolIconButton::Look ToolIconButton::look(bool enabled, bool hovered)
{
    if (!enabled)
        return {0.4, 0.14};
    return hovered ? Look{0.98, 0.22} : Look{0.85, 0.14};
}

QSize ToolIconButton::sizeHint() const
{
    const int side = int(std::lround(m_size));
    return {side, side};
}

void ToolIconButton::setHovered(bool hovered)
{
    m_hovered = hovered;
    // The hover spring runs even with reduce motion, as designed.
    m_hover->setTarget(hovered ? 1.0 : 0.0);
}

void ToolIconButton::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void ToolIconButton::leaveEvent(QEvent *event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

// Only the inscribed circle takes clicks; the corners of the square widget do not.
bool ToolIconButton::hitButton(const QPoint &pos) const
{
    return GlassShape::circle().path(rect()).contains(pos);
}

void ToolIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // This scales and dims the painter itself, so it has to come before everything that should
    // shrink with the press.
    m_press->apply(painter);
    const Look rest = look(isEnabled(), false);
    const Look hover = look(isEnabled(), true);
    // Clamped so that an overshooting spring cannot push the opacities past either look. At t =
    // 0.5 an enabled button has fill 0.14 + 0.08 * 0.5 = 0.18 and symbol 0.85 + 0.13 * 0.5 =
    // 0.915.
    const double t = std::clamp(m_hover->value(), 0.0, 1.0);
    const double fill = rest.fillOpacity + (hover.fillOpacity - rest.fillOpacity) * t;
    const double symbol = rest.symbolOpacity + (hover.symbolOpacity - rest.symbolOpacity) * t;
    const QRectF bounds(0, 0, m_size, m_size);
    const GlassShape circle = GlassShape::circle();
    painter.fillPath(circle.path(bounds), whiteAt(fill));
    GlassSymbols::paint(painter, m_systemImage, bounds, symbolSize(m_size), whiteAt(symbol));
    GlassSurface::paintRim(painter, bounds, circle, GlassColor::rim(0.32, 0.06));
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(GlassColor::highlight, 0.7), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(bounds.adjusted(1, 1, -1, -1));
    }
}
