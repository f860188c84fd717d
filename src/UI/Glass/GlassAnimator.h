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

class GlassAnimator;

// One animated number moving towards a target under a spring; owned by the
// view it animates. `changed` fires on every step.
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

    // Moves towards `target`; without animation the value jumps there.
    void setTarget(double target, bool animated = true);
    void setSpring(SpringParameters spring) { m_spring = spring; }

Q_SIGNALS:
    void changed(double value);

private:
    friend class GlassAnimator;
    // Advances by `seconds`; returns whether the value still moves.
    bool step(double seconds);

    SpringParameters m_spring;
    double m_value;
    double m_target;
    double m_velocity = 0;
    bool m_moving = false;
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
    // Moves every running spring by `seconds` at once (tests step time
    // themselves instead of waiting for frames).
    void advance(double seconds);
    bool isRunning() const { return m_timer.isActive(); }

private:
    GlassAnimator();
    void tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    QList<QPointer<SpringValue>> m_values;
};
