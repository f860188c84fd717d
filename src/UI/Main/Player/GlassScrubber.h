#pragma once

#include <QWidget>

class SpringValue;

// The playback position strip: a thin track, the played part glowing and a
// knob that grows under the pointer. A press or a drag writes the fraction
// under the pointer at once; the arrow keys move it by a twentieth.
class GlassScrubber : public QWidget
{
    Q_OBJECT

public:
    static constexpr double stripHeight = 24;
    static constexpr double trackHeight = 4;

    explicit GlassScrubber(QWidget *parent = nullptr);

    double progress() const { return m_progress; }
    // Shows a position read elsewhere; writes nothing.
    void setProgress(double progress);
    bool isDragging() const { return m_dragging; }
    bool isHovered() const { return m_hovered; }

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
    bool m_hovered = false;
    bool m_dragging = false;
    // 0 idle, 1 hovered or dragged, eased over 0.12 s.
    SpringValue *m_emphasis;
};
