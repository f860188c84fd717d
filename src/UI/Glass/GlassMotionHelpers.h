#pragma once

#include "UI/Glass/GlassAnimator.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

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

// A box around one view whose height springs, so that what lies below it
// moves smoothly: a row that changes size, comes or goes. The view,
// `content()`, sits at the top at its own natural height and is clipped
// while the box is shorter. Under reduced motion, or off screen, the box
// takes its end height at once.
class GlassSpringBox : public QWidget
{
    Q_OBJECT

public:
    explicit GlassSpringBox(SpringParameters spring, QWidget *parent = nullptr);

    // Empty; the owner gives it a layout and fills it.
    QWidget *content() const { return m_content; }

    // The content's next change of height, in this round of events,
    // springs from the height shown now; other changes take effect at once.
    void springNextChange();
    // Grows from nothing to the content's height. Call it once shown.
    void appear();
    // Shrinks to nothing, then runs `gone` (at once when nothing moves).
    // The content no longer takes input meanwhile.
    void disappear(std::function<void()> gone);
    bool isLeaving() const { return bool(m_gone) || m_left; }
    // The height the box takes at `width`, moving or not.
    int shownHeight(int width) const;
    bool isMoving() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return shownHeight(width); }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int naturalHeight(int width) const;
    void contentChanged();
    void placeContent();

    QWidget *m_content;
    // Of the content's height: 0 gone, 1 all of it.
    GlassSpring *m_fraction;
    // Added to the content's height while a change springs; rests at 0.
    GlassSpring *m_offset;
    bool m_springNext = false;
    bool m_left = false;
    std::function<void()> m_gone;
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
