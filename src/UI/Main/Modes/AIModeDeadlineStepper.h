#pragma once

#include "UI/Glass/GlassSurface.h"

class GlassLabel;
class ToolIconButton;

// The time-limit control of the mode editor: minus, the value, plus, in one
// capsule. Every step writes a whole number of seconds from 1 to 20; a
// fractional value from elsewhere shows as it is until the first step.
class AIModeDeadlineStepper : public GlassSurfaceWidget
{
    Q_OBJECT

public:
    static constexpr double minimum = 1;
    static constexpr double maximum = 20;

    explicit AIModeDeadlineStepper(double seconds, QWidget *parent = nullptr);

    double seconds() const { return m_seconds; }
    void setSeconds(double seconds);
    // The value one step from `seconds`: rounded half away from zero (not a
    // number counts as 1), moved by `delta`, kept within 1...20.
    static double stepped(double seconds, int delta);
    // One step up or down, as the plus and minus buttons and the
    // accessibility adjustments make it; each writes the value.
    void increment() { step(+1); }
    void decrement() { step(-1); }

    ToolIconButton *minusButton() const { return m_minus; }
    ToolIconButton *plusButton() const { return m_plus; }
    GlassLabel *valueLabel() const { return m_value; }

Q_SIGNALS:
    void secondsWritten(double seconds);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void step(int delta);
    void refresh();

    double m_seconds;
    ToolIconButton *m_minus;
    GlassLabel *m_value;
    ToolIconButton *m_plus;
};
