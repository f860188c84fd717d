#pragma once

#include <QObject>

class QAbstractButton;
class QPainter;
class SpringValue;

// The pressed look of the tool kit's buttons: a slight shrink (left out
// with reduce motion) and dimming while held.
class ToolPressStyle : public QObject
{
    Q_OBJECT

public:
    static double scale(bool pressed, bool reduceMotion)
    {
        return pressed && !reduceMotion ? 0.94 : 1.0;
    }
    static double opacity(bool pressed) { return pressed ? 0.85 : 1.0; }

    // Follows `button`'s pressed state and repaints it while animating.
    explicit ToolPressStyle(QAbstractButton *button);

    double currentScale() const;
    // Scales about the button's centre and sets the dimming.
    void apply(QPainter &painter) const;

private:
    void follow();

    QAbstractButton *m_button;
    SpringValue *m_scale;
};
