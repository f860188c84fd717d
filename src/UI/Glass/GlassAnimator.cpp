/*
 * Drives animated numbers from one shared timer. A value given a target puts itself on the
 * animator's list; each tick measures the elapsed time and steps every listed value, which emits
 * `changed` and reports whether it still moves. Values at rest leave the list, and the timer stops
 * when it empties. A value follows either a timed curve or a spring, and `m_timed` selects which.
 */
#include "UI/Glass/GlassAnimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double restDistance = 0.0005;
constexpr double restSpeed = 0.002;
// Longer steps are split to keep the integration stable and accurate: a 16 ms tick becomes three
// substeps of 1/240 s and one of 3.5 ms.
constexpr double maxSubstep = 1.0 / 240.0;

// One coordinate of a cubic Bézier from 0 to 1 with inner control values
// `a` and `b`, at parameter `t`.
double bezier(double a, double b, double t)
{
    const double u = 1 - t;
    return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

// The y of the curve through (x1, y1), (x2, y2) where its x is `x`.
double bezierAt(double x1, double y1, double x2, double y2, double x)
{
    // x grows with t on these curves: bisection finds t to well below a
    // thousandth of a point in 40 halvings.
    double low = 0;
    double high = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2;
        if (bezier(x1, x2, mid) < x)
            low = mid;
        else
            high = mid;
    }
    return bezier(y1, y2, (low + high) / 2);
}

} // namespace

double glassCurveValue(GlassCurve curve, double fraction)
{
    // The ends are returned exactly, so an animation starts and finishes without the bisection's
    // small error.
    const double x = std::clamp(fraction, 0.0, 1.0);
    if (x <= 0 || x >= 1)
        return x;
    switch (curve) {
    case GlassCurve::linear:
        return x;
    case GlassCurve::easeIn:
        return bezierAt(0.42, 0, 1, 1, x);
    case GlassCurve::easeOut:
        return bezierAt(0, 0, 0.58, 1, x);
    case GlassCurve::easeInOut:
        return bezierAt(0.42, 0, 0.58, 1, x);
    }
    return x;
}

SpringValue::SpringValue(double initial, SpringParameters spring, QObject *parent)
    : QObject(parent)
    , m_spring(spring)
    , m_value(initial)
    , m_target(initial)
{}

SpringValue::~SpringValue()
{
    GlassAnimator::shared().stop(this);
}

void SpringValue::setTarget(double target, bool animated)
{
    // Clearing the flag hands a running timed motion over to the spring from its present value. An
    // animated retarget leaves the velocity alone, so a moving spring bends towards the new target
    // without a jolt.
    m_timed = false;
    m_target = target;
    if (!animated) {
        GlassAnimator::shared().stop(this);
        m_moving = false;
        m_velocity = 0;
        if (m_value != target) {
            m_value = target;
            Q_EMIT changed(m_value);
        }
        return;
    }
    if (m_value == target && m_velocity == 0)
        return;
    m_moving = true;
    GlassAnimator::shared().start(this);
}

void SpringValue::animateTo(double target, const GlassMotion &motion)
{
    switch (motion.kind) {
    case GlassMotion::Kind::none:
        setTarget(target, false);
        return;
    case GlassMotion::Kind::spring:
        m_spring = motion.spring;
        setTarget(target, true);
        return;
    case GlassMotion::Kind::curve:
        break;
    }
    // The negated test also catches NaN. Past this point the duration is positive, which
    // `stepCurve` needs for its division.
    if (!(motion.seconds > 0) || (m_value == target && !m_moving)) {
        setTarget(target, false);
        return;
    }
    m_target = target;
    m_timed = true;
    m_from = m_value;
    m_elapsed = 0;
    m_duration = motion.seconds;
    m_curve = motion.curve;
    // A spring that later interrupts this curve then starts from rest, not with speed left from an
    // earlier spring.
    m_velocity = 0;
    m_moving = true;
    GlassAnimator::shared().start(this);
}

bool SpringValue::stepCurve(double seconds)
{
    m_elapsed += seconds;
    const double fraction = std::min(1.0, m_elapsed / m_duration);
    // From 0 to 10 over 0.2 s on the linear curve, 0.05 s elapsed gives fraction 0.25 and value
    // 2.5. The last step assigns the target itself, so no rounding remains.
    m_value = fraction >= 1 ? m_target
                            : m_from + (m_target - m_from) * glassCurveValue(m_curve, fraction);
    if (fraction >= 1) {
        m_moving = false;
        m_timed = false;
    }
    Q_EMIT changed(m_value);
    return m_moving;
}

bool SpringValue::step(double seconds)
{
    if (m_timed)
        return stepCurve(seconds);
    // Semi-implicit Euler on x'' = -k (x - target) - c x', in small substeps.
    const double omega = 2.0 * std::numbers::pi / std::max(0.01, m_spring.response);
    // The default response of 0.22 s gives omega of about 28.6, stiffness of about 816 and, with
    // fraction 0.7, damping of about 40.
    const double stiffness = omega * omega;
    const double damping = 2.0 * m_spring.dampingFraction * omega;
    while (seconds > 0) {
        const double dt = std::min(seconds, maxSubstep);
        const double acceleration = -stiffness * (m_value - m_target) - damping * m_velocity;
        m_velocity += acceleration * dt;
        m_value += m_velocity * dt;
        seconds -= dt;
    }
    // Tolerances grow with the target: for 200 the spring rests within 0.1 of it at a speed below
    // 0.4. Both must hold, as a spring crossing its target is close but still fast.
    const double scale = std::max(1.0, std::abs(m_target));
    if (std::abs(m_value - m_target) < restDistance * scale &&
        std::abs(m_velocity) < restSpeed * scale) {
        m_value = m_target;
        m_velocity = 0;
        m_moving = false;
    }
    Q_EMIT changed(m_value);
    // Read after the signal, so a slot that sets a new target keeps this value on the animator's
    // list.
    return m_moving;
}

GlassAnimator &GlassAnimator::shared()
{
    static GlassAnimator animator;
    return animator;
}

GlassAnimator::GlassAnimator()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &GlassAnimator::tick);
}

void GlassAnimator::start(SpringValue *value)
{
    // A value listed twice would advance twice per tick.
    if (!m_values.contains(value))
        m_values.append(value);
    if (!m_timer.isActive() && !m_manual) {
        // Restarted so that idle time does not count towards the first step.
        m_clock.start();
        m_timer.start();
    }
}

void GlassAnimator::stop(SpringValue *value)
{
    m_values.removeAll(value);
    if (m_values.isEmpty())
        m_timer.stop();
}

void GlassAnimator::advance(double seconds)
{
    // Slots run by `step` may start or stop values and so change the list; the loop walks a copy.
    // Values deleted meanwhile read as null and are dropped.
    const auto values = m_values;
    for (const QPointer<SpringValue> &value : values) {
        if (!value || !value->step(seconds))
            m_values.removeAll(value);
    }
    if (m_values.isEmpty())
        m_timer.stop();
}

void GlassAnimator::setManual(bool manual)
{
    m_manual = manual;
    if (manual) {
        m_timer.stop();
    } else if (!m_values.isEmpty() && !m_timer.isActive()) {
        m_clock.start();
        m_timer.start();
    }
}

void GlassAnimator::tick()
{
    // A stalled event loop must not make springs jump.
    const double seconds = std::min(0.05, double(m_clock.restart()) / 1000.0);
    advance(seconds);
}
