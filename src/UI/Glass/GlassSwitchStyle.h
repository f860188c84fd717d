#pragma once

#include "UI/Glass/GlassTokens.h"

#include <QAbstractButton>
#include <QSizeF>

class SpringValue;

// The kit's on/off switch look.
struct GlassSwitchStyle
{
    bool isCompact = false;

    QSizeF size() const { return isCompact ? QSizeF(38, 22) : QSizeF(46, 28); }
    double knobDiameter() const { return size().height() - 4; }

    struct Track
    {
        QColor top;
        QColor bottom;
        RimGradient rim;
        bool operator==(const Track &) const = default;
    };
    static Track track(bool isOn);
    // The knob's left edge for an on-progress of 0 (off) ... 1 (on).
    double knobX(double progress) const;
};

// A switch: a capsule track with a sliding white knob. Its label is only
// for assistive technologies; callers draw visible titles themselves.
class GlassSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit GlassSwitch(GlassSwitchStyle style = {}, QWidget *parent = nullptr);

    GlassSwitchStyle style() const { return m_style; }
    // How far the knob travelled towards "on" (animated).
    double progress() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void nextCheckState() override;

private:
    void follow(bool animated);
    void paintSwitch(QPainter &painter) const;

    GlassSwitchStyle m_style;
    SpringValue *m_progress;
    // Set only while a click flips the state, so only clicks animate.
    bool m_clickAnimates = false;
};
