#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

// A damped spring described the way the kit's designs give it: the response
// (period of the undamped oscillation, seconds) and the damping fraction.
struct SpringParameters
{
    double response = 0.22;
    double dampingFraction = 0.7;

    bool operator==(const SpringParameters &) const = default;
};

// The kit's press and toggle animation.
inline constexpr SpringParameters kitSpring{0.22, 0.7};

// The timing curves of timed animations: cubic Béziers from (0, 0) to
// (1, 1) with the control points the designs name.
enum class GlassCurve { linear, easeIn, easeOut, easeInOut };

// The eased progress (0...1) of `curve` at `fraction` (0...1) of its time.
double glassCurveValue(GlassCurve curve, double fraction);

// How a value moves to a new target: under a spring, along a timed curve,
// or at once.
struct GlassMotion
{
    enum class Kind { none, spring, curve };
    Kind kind = Kind::none;
    SpringParameters spring;
    double seconds = 0;
    GlassCurve curve = GlassCurve::linear;

    static GlassMotion none() { return {}; }
    static GlassMotion springing(SpringParameters parameters)
    {
        return {Kind::spring, parameters, 0, GlassCurve::linear};
    }
    static GlassMotion timed(double seconds, GlassCurve curve)
    {
        return {Kind::curve, kitSpring, seconds, curve};
    }
    bool operator==(const GlassMotion &) const = default;
};

class GlassAnimator;

// One animated number moving towards a target under a spring or along a
// timed curve; owned by the view it animates. `changed` fires on every step.
class SpringValue : public QObject
{
    Q_OBJECT

public:
    explicit SpringValue(double initial, SpringParameters spring = kitSpring,
                         QObject *parent = nullptr);
    ~SpringValue() override;

    double value() const { return m_value; }
    double target() const { return m_target; }
    bool isMoving() const { return m_moving; }

    // Moves towards `target` under the value's spring; without animation
    // the value jumps there.
    void setTarget(double target, bool animated = true);
    void setSpring(SpringParameters spring) { m_spring = spring; }
    // Moves towards `target` as `motion` says. A timed motion starts from
    // where the value is now; a spring keeps the value's speed.
    void animateTo(double target, const GlassMotion &motion);

Q_SIGNALS:
    void changed(double value);

private:
    friend class GlassAnimator;
    // Advances by `seconds`; returns whether the value still moves.
    bool step(double seconds);

    bool stepCurve(double seconds);

    SpringParameters m_spring;
    double m_value;
    double m_target;
    double m_velocity = 0;
    bool m_moving = false;
    // The running timed motion, when the value follows one.
    bool m_timed = false;
    double m_from = 0;
    double m_elapsed = 0;
    double m_duration = 0;
    GlassCurve m_curve = GlassCurve::linear;
};

// One display-rate clock for every spring of the kit, running only while
// something moves.
class GlassAnimator : public QObject
{
    Q_OBJECT

public:
    static GlassAnimator &shared();

    void start(SpringValue *value);
    void stop(SpringValue *value);
    // Moves every running value by `seconds` at once (tests step time
    // themselves instead of waiting for frames).
    void advance(double seconds);
    // Whether any value is still moving.
    bool isRunning() const { return !m_values.isEmpty(); }
    // Stepped only by `advance` from now on (true) or by the display-rate
    // clock again (false): tests that look at poses mid-animation.
    void setManual(bool manual);
    bool isManual() const { return m_manual; }

private:
    GlassAnimator();
    void tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    QList<QPointer<SpringValue>> m_values;
    bool m_manual = false;
};
