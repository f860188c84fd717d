/*
 * Declares a fixed-size round button, with its opacities and symbol size as static functions that
 * need no widget.
 */
#pragma once

#include <QAbstractButton>

class SpringValue;
class ToolPressStyle;

// A round glass button showing only a symbol; its label is the tooltip and
// the accessible name.
class ToolIconButton : public QAbstractButton
{
    Q_OBJECT

public:
    ToolIconButton(const QString &systemImage, const QString &label, double size,
                   QWidget *parent = nullptr);

    // The opacities of the white symbol and of the white fill behind it, each from 0 to 1.
    struct Look
    {
        double symbolOpacity;
        double fillOpacity;
        bool operator==(const Look &) const = default;
    };
    static Look look(bool enabled, bool hovered);
    // Scales with the button: a size of 50 gives a symbol of 21.
    static double symbolSize(double size) { return size * 0.42; }

    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void setHovered(bool hovered);

    QString m_systemImage;
    double m_size;
    // Flips at once on enter and leave, while m_hover's value takes time to catch up.
    bool m_hovered = false;
    SpringValue *m_hover;
    ToolPressStyle *m_press;
};
