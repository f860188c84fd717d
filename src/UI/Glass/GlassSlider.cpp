/*
 * Turns pointer, keyboard and assistive-technology input into a snapped whole number and paints it
 * as a track, a filled part and a knob. Input goes through the GlassSliderMath functions to
 * write(), which stores the value by way of setValue() and then emits valueChanged; an owner
 * calling setValue() directly gets no signal. Hover and drag flags pick the knob size, and the
 * m_knob spring drives the repaints between sizes.
 */
#include "UI/Glass/GlassSlider.h"

#include "UI/Glass/GlassAccessibility.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace GlassSliderMath {

qint64 effectiveStep(qint64 step)
{
    return std::max<qint64>(1, step);
}

qint64 span(qint64 lower, qint64 upper)
{
    // Equal bounds give 1 instead of 0, so fraction() can divide by this.
    return std::max<qint64>(1, upper - lower);
}

double fraction(qint64 value, qint64 lower, qint64 upper)
{
    return double(value - lower) / double(span(lower, upper));
}

// Snapping comes first and clamping second, so a bound can be returned that is no multiple of the
// step: with lower 12 and step 10, 13 snaps to 10 and is raised to 12.
qint64 valueForReal(double value, qint64 lower, qint64 upper, qint64 step)
{
    // NaN would pass through the rounding and the clamp, and converting it to an integer is
    // undefined.
    if (std::isnan(value))
        return lower;
    const qint64 s = effectiveStep(step);
    const double steps = std::round(value / double(s));
    const double candidate = steps * double(s);
    return qint64(std::clamp(candidate, double(lower), double(upper)));
}

qint64 valueFor(double f, qint64 lower, qint64 upper, qint64 step)
{
    const double clamped = std::isnan(f) ? 0.0 : std::clamp(f, 0.0, 1.0);
    return valueForReal(clamped * double(span(lower, upper)) + double(lower), lower, upper, step);
}

double fillWidth(double f, double width)
{
    return std::max(4.0, width * f);
}

double knobX(double f, double width, double knobDiameter)
{
    // Centres the knob on the end of the fill but keeps it inside the track: at width 160 and
    // diameter 12, a fraction of 0.5 gives 74 and 1 gives 148, not 154. The inner max keeps the
    // clamp's bounds in order when the track is narrower than the knob.
    return std::clamp(width * f - knobDiameter / 2.0, 0.0, std::max(0.0, width - knobDiameter));
}

} // namespace GlassSliderMath

// Raising upper to at least lower keeps the bounds in order, which std::clamp requires. The spring
// starts at 12, the resting size in knobDiameter().
GlassSlider::GlassSlider(qint64 lower, qint64 upper, qint64 step, QWidget *parent)
    : QWidget(parent)
    , m_lower(lower)
    , m_upper(std::max(lower, upper))
    , m_step(GlassSliderMath::effectiveStep(step))
    , m_value(lower)
    , m_knob(new SpringValue(12, {0.12, 1.0}, this))
{
    GlassAccessibility::install();
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(24);
    connect(m_knob, &SpringValue::changed, this, qOverload<>(&QWidget::update));
}

double GlassSlider::knobDiameter() const
{
    return m_hovered || m_dragging ? 14 : 12;
}

double GlassSlider::trackWidth() const
{
    // The pointer handlers divide by this, so it must not be 0.
    return std::max(1, width());
}

void GlassSlider::setValue(qint64 value)
{
    // Also ends the loop when an owner answers valueChanged by setting the same value again.
    if (value == m_value)
        return;
    m_value = value;
    GlassAccessibility::valueChanged(this, double(value));
    update();
}

void GlassSlider::write(qint64 value)
{
    if (value == m_value)
        return;
    setValue(value);
    Q_EMIT valueChanged(value);
}

void GlassSlider::setFraction(double fraction)
{
    write(GlassSliderMath::valueFor(fraction, m_lower, m_upper, m_step));
}

void GlassSlider::setValueFromAccessibility(double value)
{
    write(GlassSliderMath::valueForReal(value, m_lower, m_upper, m_step));
}

void GlassSlider::setGrown(bool hovered, bool dragging)
{
    m_hovered = hovered;
    m_dragging = dragging;
    // knobDiameter() reads both flags, so they must be stored before the target is set.
    m_knob->setTarget(knobDiameter(), !GlassEnvironment::of(this).reduceMotion());
    update();
}

void GlassSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    setGrown(m_hovered, true);
    setFraction(event->position().x() / trackWidth());
}

void GlassSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    setFraction(event->position().x() / trackWidth());
}

void GlassSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        setGrown(m_hovered, false);
    QWidget::mouseReleaseEvent(event);
}

void GlassSlider::enterEvent(QEnterEvent *event)
{
    setGrown(true, m_dragging);
    QWidget::enterEvent(event);
}

void GlassSlider::leaveEvent(QEvent *event)
{
    setGrown(false, m_dragging);
    QWidget::leaveEvent(event);
}

void GlassSlider::keyPressEvent(QKeyEvent *event)
{
    // Keyboard users move by one step, or to either end.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        // Snapping applies to arrow keys too, so a value off the grid lands on it: from 7 with
        // step 5, Left computes 2 and gives 0, Right computes 12 and gives 10, bounds permitting.
        write(GlassSliderMath::valueForReal(double(m_value - m_step), m_lower, m_upper, m_step));
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        write(GlassSliderMath::valueForReal(double(m_value + m_step), m_lower, m_upper, m_step));
        break;
    case Qt::Key_Home:
        setFraction(0);
        break;
    case Qt::Key_End:
        setFraction(1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void GlassSlider::paintEvent(QPaintEvent *)
{
    QPainter widgetPainter(this);
    widgetPainter.setRenderHint(QPainter::Antialiasing);
    GlassSurface::paintWithOpacity(widgetPainter, size(), isEnabled() ? 1.0 : 0.5,
                                   [this](QPainter &painter) { paintSlider(painter); });
}

void GlassSlider::paintSlider(QPainter &painter) const
{
    const double w = trackWidth();
    const double f = GlassSliderMath::fraction(m_value, m_lower, m_upper);
    const double midY = height() / 2.0;
    const GlassShape capsule = GlassShape::capsule();

    const QRectF track(0, midY - 2, w, 4);
    painter.fillPath(capsule.path(track), whiteAt(0.2));
    const QRectF filled(0, midY - 2, GlassSliderMath::fillWidth(f, w), 4);
    GlassSurface::paintShadow(painter, filled, capsule, {whiteAt(0.35), 4, 0});
    painter.fillPath(capsule.path(filled), whiteAt(0.92));

    // The spring's current size, not knobDiameter(), so the knob's position and circle follow the
    // animation together.
    const double k = m_knob->value();
    const QRectF knob(GlassSliderMath::knobX(f, w, k), midY - k / 2, k, k);
    GlassSurface::paintShadow(painter, knob, GlassShape::circle(), {blackAt(0.3), 2, 1});
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withOpacity(GlassColor::highlight, 0.7), 1.5));
        painter.drawEllipse(knob.adjusted(-2, -2, 2, 2));
    }
}
