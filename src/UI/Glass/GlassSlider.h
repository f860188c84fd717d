#pragma once

#include "UI/Glass/GlassAccessibility.h"

#include <QWidget>

class SpringValue;

// The arithmetic of the slider, apart from any widget.
namespace GlassSliderMath {

// The step actually used: below 1 counts as 1.
qint64 effectiveStep(qint64 step);
// Upper minus lower bound, at least 1.
qint64 span(qint64 lower, qint64 upper);
double fraction(qint64 value, qint64 lower, qint64 upper);
// A track position (fraction of the width) turned into a value: snapped to
// whole multiples of the step counted from zero, then kept in the range.
qint64 valueFor(double fraction, qint64 lower, qint64 upper, qint64 step);
// A value written from outside the pointer (assistive technology): rounded,
// snapped and kept in the range like a pointer position.
qint64 valueForReal(double value, qint64 lower, qint64 upper, qint64 step);
double fillWidth(double fraction, double width);
double knobX(double fraction, double width, double knobDiameter);

} // namespace GlassSliderMath

// A slider over a whole number: thin track, glowing filled part, small
// knob that grows under the pointer. A click jumps, a drag follows.
class GlassSlider : public QWidget, public GlassAdjustable
{
    Q_OBJECT

public:
    GlassSlider(qint64 lower, qint64 upper, qint64 step, QWidget *parent = nullptr);

    qint64 value() const { return m_value; }
    // Shows a value owned elsewhere (drawn from its unclamped fraction).
    void setValue(qint64 value);
    qint64 lower() const { return m_lower; }
    qint64 upper() const { return m_upper; }
    qint64 step() const { return m_step; }

    bool isHovered() const { return m_hovered; }
    bool isDragging() const { return m_dragging; }
    double knobDiameter() const;

    // Writes the value for a track fraction, only when it differs.
    void setFraction(double fraction);
    // The assistive-technology write path.
    void setValueFromAccessibility(double value);

    double adjustableValue() const override { return double(m_value); }
    double adjustableMinimum() const override { return double(m_lower); }
    double adjustableMaximum() const override { return double(m_upper); }
    double adjustableStep() const override { return double(m_step); }
    void setAdjustableValue(double value) override { setValueFromAccessibility(value); }

    QSize sizeHint() const override { return {160, 24}; }
    QSize minimumSizeHint() const override { return {24, 24}; }

Q_SIGNALS:
    // The user moved the value; owners store it.
    void valueChanged(qint64 value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void paintSlider(QPainter &painter) const;
    double trackWidth() const;
    void write(qint64 value);
    void setGrown(bool hovered, bool dragging);

    qint64 m_lower;
    qint64 m_upper;
    qint64 m_step;
    qint64 m_value;
    bool m_hovered = false;
    bool m_dragging = false;
    SpringValue *m_knob;
};
