/*
 * Draws and drives the on/off switch. A toggle sets the target of a spring value, each change of
 * that value requests a repaint, and paintSwitch() derives the track colours, rim and knob
 * position from it. The style supplies the geometry for painting, hit testing and the fixed widget
 * size, so these agree.
 */
#include "UI/Glass/GlassSwitchStyle.h"

#include "UI/Glass/GlassAccessibility.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"

#include <QPainter>

#include <cmath>

namespace {

QColor mix(const QColor &a, const QColor &b, double t)
{
    auto lerp = [t](double x, double y) { return float(x + (y - x) * t); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()),
                            lerp(a.blueF(), b.blueF()), lerp(a.alphaF(), b.alphaF()));
}

} // namespace

GlassSwitchStyle::Track GlassSwitchStyle::track(bool isOn)
{
    if (isOn)
        return {GlassColor::toggle, withOpacity(GlassColor::toggle, 0.85),
                GlassColor::rim(0.35, 0.05)};
    return {whiteAt(0.18), whiteAt(0.18), GlassColor::rim(0.25, 0.05)};
}

// The knob keeps a margin of 2 at either end. The regular size (46 wide, knob 24) runs from 2 to
// 20, so a progress of 0.5 gives 11; the compact one runs from 2 to 18. Progress is not clamped
// here.
double GlassSwitchStyle::knobX(double progress) const
{
    const double start = 2;
    const double end = size().width() - 2 - knobDiameter();
    return start + (end - start) * progress;
}

GlassSwitch::GlassSwitch(GlassSwitchStyle style, QWidget *parent)
    : QAbstractButton(parent)
    , m_style(style)
    , m_progress(new SpringValue(0, kitSpring, this))
{
    GlassAccessibility::install();
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    connect(m_progress, &SpringValue::changed, this, qOverload<>(&QWidget::update));
    // A change made elsewhere moves the knob at once; a click animates it.
    connect(this, &QAbstractButton::toggled, this, [this] { follow(m_clickAnimates); });
}

double GlassSwitch::progress() const
{
    return m_progress->value();
}

QSize GlassSwitch::sizeHint() const
{
    return m_style.size().toSize();
}

// setChecked() emits toggled before it returns, so follow() reads the flag between these two
// assignments. With reduced motion the flag stays false and the knob is not animated.
void GlassSwitch::nextCheckState()
{
    m_clickAnimates = !GlassEnvironment::of(this).reduceMotion();
    setChecked(!isChecked());
    m_clickAnimates = false;
}

void GlassSwitch::follow(bool animated)
{
    m_progress->setTarget(isChecked() ? 1.0 : 0.0, animated);
    update();
}

bool GlassSwitch::hitButton(const QPoint &pos) const
{
    // A click in the corners outside the capsule does not count.
    return GlassShape::capsule().path(QRectF(QPointF(0, 0), m_style.size())).contains(pos);
}

void GlassSwitch::paintEvent(QPaintEvent *)
{
    QPainter widgetPainter(this);
    widgetPainter.setRenderHint(QPainter::Antialiasing);
    // Fading the switch as one group keeps the track from showing through the knob when disabled.
    GlassSurface::paintWithOpacity(widgetPainter, size(), isEnabled() ? 1.0 : 0.45,
                                   [this](QPainter &painter) { paintSwitch(painter); });
}

void GlassSwitch::paintSwitch(QPainter &painter) const
{
    const QRectF bounds(QPointF(0, 0), m_style.size());
    // Colours need a value within 0 to 1, while the knob below uses the raw one.
    const double t = std::clamp(m_progress->value(), 0.0, 1.0);
    const auto off = GlassSwitchStyle::track(false);
    const auto on = GlassSwitchStyle::track(true);
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0, mix(off.top, on.top, t));
    gradient.setColorAt(1, mix(off.bottom, on.bottom, t));
    const GlassShape capsule = GlassShape::capsule();
    painter.fillPath(capsule.path(bounds), gradient);
    // Only the top is blended, 0.25 to 0.35, because both tracks end their rim at 0.05; a change
    // there must be repeated here.
    GlassSurface::paintRim(painter, bounds, capsule,
                           GlassColor::rim(off.rim.top + (on.rim.top - off.rim.top) * t, 0.05));

    const double knob = m_style.knobDiameter();
    const QRectF knobRect(m_style.knobX(m_progress->value()), 2, knob, knob);
    GlassSurface::paintShadow(painter, knobRect, GlassShape::circle(), {blackAt(0.25), 2, 1});
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withOpacity(GlassColor::highlight, 0.7), 1.5));
        painter.drawPath(capsule.path(bounds.adjusted(0.75, 0.75, -0.75, -0.75)));
    }
}
