/*
 * Draws a horizontal progress strip and turns mouse and key input into a fraction from 0 to 1.
 * Input ends in write(), which stores the fraction, repaints and emits progressWritten. A position
 * read elsewhere comes in through setProgress(), which does not emit it, so an owner can feed the
 * playback position back without a loop. The hover and drag flags change together in
 * setEmphasis(), which also starts the animation that paintEvent() reads for the knob's size.
 */
#include "UI/Main/Player/GlassScrubber.h"

#include "Meetings/MeetingTime.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassTokens.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr double knobSmall = 10;
constexpr double knobLarge = 12;
constexpr double minimumFill = 4;

// Each stroke carries a quarter of the colour's alpha. A radius of 4 gives pen widths 4, 3, 2 and
// 1, so the strokes pile up on the outline and thin out away from it.
void paintGlow(QPainter &painter, const QPainterPath &path, const QColor &color, double radius)
{
    // A few widening strokes stand in for a blurred glow.
    constexpr int rings = 4;
    for (int ring = rings; ring >= 1; --ring) {
        QColor shade = color;
        shade.setAlphaF(color.alphaF() / rings);
        painter.strokePath(path, QPen(shade, radius * ring / rings, Qt::SolidLine, Qt::RoundCap));
    }
}

} // namespace

GlassScrubber::GlassScrubber(QWidget *parent)
    : QWidget(parent)
    , m_emphasis(new SpringValue(0, kitSpring, this))
{
    GlassAccessibility::install();
    // Focus comes by Tab; a click on the strip leaves it where it was.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(tr("Pozycja odtwarzania"));
    connect(m_emphasis, &SpringValue::changed, this, qOverload<>(&QWidget::update));
}

void GlassScrubber::setProgress(double progress)
{
    const double clamped = std::clamp(progress, 0.0, 1.0);
    // Repeated reports of the same position neither repaint nor notify assistive technology.
    if (clamped == m_progress)
        return;
    m_progress = clamped;
    GlassAccessibility::valueChanged(this, m_progress);
    update();
}

void GlassScrubber::setDuration(double seconds)
{
    // Zero stands for an unknown length. Painting does not use the length, so no repaint is
    // needed.
    m_duration = std::max(seconds, 0.0);
}

double GlassScrubber::stepFraction() const
{
    // 5 s of a 200 s recording is 0.025. A recording shorter than 5 s gives 1, so one press
    // crosses it whole.
    return m_duration > 0 ? std::min(stepSeconds / m_duration, 1.0) : 0.05;
}

double GlassScrubber::pageFraction() const
{
    return m_duration > 0 ? std::min(pageSeconds / m_duration, 1.0) : 0.25;
}

void GlassScrubber::setAdjustableValue(double value)
{
    // write() stores what it gets, so the range is enforced here.
    write(std::clamp(value, 0.0, 1.0));
}

QString GlassScrubber::adjustableText() const
{
    return MeetingTime::clock(m_progress * m_duration) + QStringLiteral(" / ") +
           MeetingTime::clock(m_duration);
}

double GlassScrubber::fillWidth(double width, double progress)
{
    // At width 200 and progress 0.01 the fill would be 2 wide; it is raised to 4, the track's
    // height, so the capsule keeps its round ends.
    return std::max(std::max(width, 1.0) * progress, minimumFill);
}

double GlassScrubber::knobOffset(double width, double progress, double diameter)
{
    const double w = std::max(width, 1.0);
    // Centres the knob on the played end but keeps it inside the strip: at width 200 and diameter
    // 10, progress 0, 0.5 and 1 give 0, 95 and 190. In a strip narrower than the knob the upper
    // bound is negative and wins, an order of bounds std::clamp does not allow.
    return std::min(std::max(w * progress - diameter / 2, 0.0), w - diameter);
}

double GlassScrubber::progressAt(double x, double width)
{
    // The lower bound of 1 prevents a division by zero. A drag past either end yields 0 or 1.
    return std::clamp(x / std::max(width, 1.0), 0.0, 1.0);
}

double GlassScrubber::knobDiameter() const
{
    // The size the knob is heading for; the one painted may still be on its way there.
    return m_hovered || m_dragging ? knobLarge : knobSmall;
}

QSize GlassScrubber::sizeHint() const
{
    return {160, static_cast<int>(stripHeight)};
}

QSize GlassScrubber::minimumSizeHint() const
{
    return {40, static_cast<int>(stripHeight)};
}

void GlassScrubber::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const double w = std::max<double>(width(), 1.0);
    const double mid = rect().height() / 2.0;
    const QRectF track(0, mid - trackHeight / 2, w, trackHeight);
    const GlassShape capsule = GlassShape::capsule();
    painter.fillPath(capsule.path(track), whiteAt(0.2));

    const QRectF fill(0, track.y(), fillWidth(w, m_progress), trackHeight);
    const QPainterPath fillPath = capsule.path(fill);
    paintGlow(painter, fillPath, whiteAt(0.35), 4);
    painter.fillPath(fillPath, whiteAt(0.92));

    // A disabled strip shows the track and fill at half opacity, without a knob.
    if (!isEnabled())
        return;
    const double diameter = knobSmall + (knobLarge - knobSmall) * m_emphasis->value();
    const QRectF knob(knobOffset(w, m_progress, diameter), mid - diameter / 2, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blackAt(0.3 / 2));
    // The shadow is 1 px larger on each side and 1 px lower, and must be drawn before the knob
    // that covers it.
    painter.drawEllipse(knob.translated(0, 1).adjusted(-1, -1, 1, 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
}

void GlassScrubber::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The drag flag is set before the write, so a slot of progressWritten already sees
    // isDragging() as true.
    setEmphasis(m_hovered, true);
    write(progressAt(event->position().x(), width()));
}

void GlassScrubber::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        write(progressAt(event->position().x(), width()));
}

void GlassScrubber::mouseReleaseEvent(QMouseEvent *event)
{
    // The pointer may have left the strip during the drag, so hovering is worked out again from
    // the release point.
    if (event->button() == Qt::LeftButton)
        setEmphasis(rect().contains(event->position().toPoint()), false);
}

void GlassScrubber::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        write(std::max(m_progress - stepFraction(), 0.0));
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        write(std::min(m_progress + stepFraction(), 1.0));
        break;
    case Qt::Key_PageDown:
        write(std::max(m_progress - pageFraction(), 0.0));
        break;
    case Qt::Key_PageUp:
        write(std::min(m_progress + pageFraction(), 1.0));
        break;
    case Qt::Key_Home:
        write(0);
        break;
    case Qt::Key_End:
        write(1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void GlassScrubber::enterEvent(QEnterEvent *)
{
    setEmphasis(true, m_dragging);
}

void GlassScrubber::leaveEvent(QEvent *)
{
    setEmphasis(false, m_dragging);
}

void GlassScrubber::write(double progress)
{
    // Expects a fraction already within 0...1. It is stored before the signal, so a slot that
    // reads progress() gets the new value; an unchanged fraction is emitted too.
    m_progress = progress;
    GlassAccessibility::valueChanged(this, progress);
    update();
    Q_EMIT progressWritten(progress);
}

void GlassScrubber::setEmphasis(bool hovered, bool dragging)
{
    m_hovered = hovered;
    m_dragging = dragging;
    m_emphasis->animateTo(hovered || dragging ? 1 : 0,
                          GlassMotion::timed(0.12, GlassCurve::easeOut));
}
