#pragma once

#include "UI/Glass/GlassAnimator.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

// Whether views inside `widget` move at all: false when the desktop asks
// for no animation (GNOME's enable-animations off, VELMORA_REDUCE_MOTION=1)
// or the window's environment says so. Every helper below then jumps to
// its end.
bool glassAnimates(const QWidget *widget);

// One number of a view under a spring (response, damping fraction as the
// designs give them), e.g. a height, a scale or an opacity. A new target
// springs from where the value is, keeping its speed; under reduced motion,
// or while the view is not on screen, the value jumps there. `changed`
// fires on every step.
class GlassSpring : public QObject
{
    Q_OBJECT

public:
    GlassSpring(QWidget *view, double initial, SpringParameters spring);

    double value() const { return m_value.value(); }
    double target() const { return m_value.target(); }
    bool isMoving() const { return m_value.isMoving(); }

    void setTarget(double target);
    // Moves there without animation whatever the motion wish.
    void jumpTo(double target);

Q_SIGNALS:
    void changed(double value);

private:
    QPointer<QWidget> m_view;
    SpringValue m_value;
};

// Fades what `host` showed a moment ago into what it shows now: a picture
// of the old look laid over the host, going from opaque to clear along an
// ease-in-ease-out curve, then gone. Start it just before changing the
// host's content; clicks pass through it to the new content.
class GlassCrossFade : public QWidget
{
    Q_OBJECT

public:
    // The fade over `host`, or nothing under reduced motion or for a host
    // not on screen (there is nothing to fade from). A fade already running
    // on `host` is replaced, starting from what is shown now.
    static GlassCrossFade *begin(QWidget *host, double seconds = 0.22);

    double opacity() const { return m_opacity.value(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GlassCrossFade(QWidget *host, QPixmap picture, double seconds);

    QPixmap m_picture;
    SpringValue m_opacity;
};
