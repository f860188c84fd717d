/*
 * Tracks a button's pressed state with a spring and applies the resulting scale and dimming to the
 * button's painter. The button calls apply at the start of its own painting.
 */
#include "UI/Main/Tools/ToolPressStyle.h"

#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassEnvironment.h"

#include <QAbstractButton>
#include <QPainter>

ToolPressStyle::ToolPressStyle(QAbstractButton *button)
    : QObject(button)
    , m_button(button)
    , m_scale(new SpringValue(1.0, kitSpring, this))
{
    connect(button, &QAbstractButton::pressed, this, &ToolPressStyle::follow);
    connect(button, &QAbstractButton::released, this, &ToolPressStyle::follow);
    connect(m_scale, &SpringValue::changed, button, qOverload<>(&QWidget::update));
}

double ToolPressStyle::currentScale() const
{
    return m_scale->value();
}

void ToolPressStyle::follow()
{
    const bool reduceMotion = GlassEnvironment::of(m_button).reduceMotion();
    m_scale->setTarget(scale(m_button->isDown(), reduceMotion), !reduceMotion);
    // The dimming follows isDown directly, so a repaint is needed even when the scale's target
    // stays 1.0.
    m_button->update();
}

void ToolPressStyle::apply(QPainter &painter) const
{
    const QPointF centre = QRectF(m_button->rect()).center();
    // Moving the centre to the origin and back keeps it in place: at scale 0.94 a 100 wide
    // button's left edge goes from 0 to 50 - 47 = 3.
    painter.translate(centre);
    painter.scale(m_scale->value(), m_scale->value());
    painter.translate(-centre);
    painter.setOpacity(painter.opacity() * opacity(m_button->isDown()));
}
