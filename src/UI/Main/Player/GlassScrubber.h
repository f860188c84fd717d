#pragma once

#include "UI/Glass/GlassAccessibility.h"

#include <QWidget>

class SpringValue;

// The playback position strip: a thin track, the played part glowing and a
// knob that grows under the pointer. A press or a drag writes the fraction
// under the pointer at once. Keys move it by a step (the arrows, 5 s of the
// recording) or a page (Page Up and Page Down, 30 s), or to either end;
// assistive technologies see a slider over 0...1 with the times as its text.
class GlassScrubber : public QWidget, public GlassAdjustable
{
    Q_OBJECT

public:
    static constexpr double stripHeight = 24;
    static constexpr double trackHeight = 4;
    static constexpr double stepSeconds = 5;
    static constexpr double pageSeconds = 30;

    explicit GlassScrubber(QWidget *parent = nullptr);

    double progress() const { return m_progress; }
    // Shows a position read elsewhere; writes nothing.
    void setProgress(double progress);
    bool isDragging() const { return m_dragging; }
    bool isHovered() const { return m_hovered; }
    // The recording's length, which the steps and the read-out text use.
    void setDuration(double seconds);
    // The fractions one key press moves: a twentieth and a quarter while the
    // length is unknown.
    double stepFraction() const;
    double pageFraction() const;

    double adjustableValue() const override { return m_progress; }
    double adjustableMinimum() const override { return 0; }
    double adjustableMaximum() const override { return 1; }
    double adjustableStep() const override { return stepFraction(); }
    void setAdjustableValue(double value) override;
    QString adjustableText() const override;

    // The played part and the knob for a strip `width` wide.
    static double fillWidth(double width, double progress);
    static double knobOffset(double width, double progress, double diameter);
    // The fraction under `x`, clamped to 0...1.
    static double progressAt(double x, double width);
    double knobDiameter() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void progressWritten(double progress);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void write(double progress);
    void setEmphasis(bool hovered, bool dragging);

    double m_progress = 0;
    double m_duration = 0;
    bool m_hovered = false;
    bool m_dragging = false;
    // 0 idle, 1 hovered or dragged, eased over 0.12 s.
    SpringValue *m_emphasis;
};
