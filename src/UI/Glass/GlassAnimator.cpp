#include "UI/Glass/GlassAnimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double restDistance = 0.0005;
constexpr double restSpeed = 0.002;
constexpr double maxSubstep = 1.0 / 240.0;
} // namespace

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

bool SpringValue::step(double seconds)
{
    // Semi-implicit Euler on x'' = -k (x - target) - c x', in small substeps.
    const double omega = 2.0 * std::numbers::pi / std::max(0.01, m_spring.response);
    const double stiffness = omega * omega;
    const double damping = 2.0 * m_spring.dampingFraction * omega;
    while (seconds > 0) {
        const double dt = std::min(seconds, maxSubstep);
        const double acceleration = -stiffness * (m_value - m_target) - damping * m_velocity;
        m_velocity += acceleration * dt;
        m_value += m_velocity * dt;
        seconds -= dt;
    }
    const double scale = std::max(1.0, std::abs(m_target));
    if (std::abs(m_value - m_target) < restDistance * scale &&
        std::abs(m_velocity) < restSpeed * scale) {
        m_value = m_target;
        m_velocity = 0;
        m_moving = false;
    }
    Q_EMIT changed(m_value);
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
    if (!m_values.contains(value))
        m_values.append(value);
    if (!m_timer.isActive()) {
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
    const auto values = m_values;
    for (const QPointer<SpringValue> &value : values) {
        if (!value || !value->step(seconds))
            m_values.removeAll(value);
    }
    if (m_values.isEmpty())
        m_timer.stop();
}

void GlassAnimator::tick()
{
    // A stalled event loop must not make springs jump.
    const double seconds = std::min(0.05, double(m_clock.restart()) / 1000.0);
    advance(seconds);
}
