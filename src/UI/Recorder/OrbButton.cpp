/*
 * Draws the recorder's round button and animates it between dictation phases. `look` maps a phase
 * to its fixed appearance, and `setPhase` sends spring values towards it; painting combines the
 * current phase's look with wherever those springs are. Two things cause repaints: a spring that
 * changes, and a frame timer that `follow` runs only while the arc or a pulsing dot needs new
 * frames. Sizes derive from the orb's diameter, several with a lower limit so that small orbs stay
 * legible.
 */
#include "UI/Recorder/OrbButton.h"

#include "UI/DesignSystem.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassShadow.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Recorder/RecorderShadows.h"

#include <QConicalGradient>
#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

// Subtracted from the Unix time in `paintEvent`. It moves only where in its turn the arc stands at
// a given moment, not how fast it turns.
constexpr double referenceDateOffset = 978307200.0;

// Ease-in-out between 1.0 and 1.18, there and back every 1.2 s.
double pulseScale(double seconds)
{
    // Runs from 0 up to 2 over one period, and the next line folds the second half back. At 0.3 s
    // it is 0.5, which eases to 0.5 and gives 1.09; at 0.9 s it is 1.5, folds to 0.5 and gives
    // 1.09 again on the way down. The peak of 1.18 is at 0.6 s.
    const double phase = std::fmod(seconds, 1.2) / 0.6;
    const double along = phase <= 1 ? phase : 2 - phase;
    const double eased = 0.5 - 0.5 * std::cos(along * M_PI);
    return 1.0 + 0.18 * eased;
}

} // namespace

OrbButton::OrbButton(double size, bool isGlass, int margin, QWidget *parent)
    : QAbstractButton(parent)
    , m_size(size)
    , m_margin(margin)
    , m_isGlass(isGlass)
    , m_press(new SpringValue(1.0, {0.22, 0.7}, this))
    , m_symbolOpacity(new SpringValue(look(DictationPhase::idle).symbolOpacity, kitSpring, this))
    , m_arc(new SpringValue(0, kitSpring, this))
    , m_recordDot(new SpringValue(0, kitSpring, this))
    , m_symbolSwap(new SpringValue(1, kitSpring, this))
{
    setFocusPolicy(Qt::NoFocus);
    // Needs `m_size` and `m_margin`, which the initialisers have set by now. The fixed size keeps
    // the widget's middle on the orb's, which `hitButton` relies on.
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    for (SpringValue *value : {m_press, m_symbolOpacity, m_arc, m_recordDot, m_symbolSwap})
        connect(value, &SpringValue::changed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::pressed, this, [this] { m_press->setTarget(0.95); });
    connect(this, &QAbstractButton::released, this, [this] { m_press->setTarget(1.0); });
    // About 30 frames a second. Only the interval is set here; `follow` decides when the timer
    // runs.
    m_frames.setInterval(33);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    follow();
}

OrbButton::Look OrbButton::look(DictationPhase phase)
{
    switch (phase) {
    case DictationPhase::idle:
        return {QStringLiteral("mic.fill"), 0.96, false, false, true, tr("Mikrofon")};
    case DictationPhase::recording:
        return {QStringLiteral("mic.fill"), 0.96, false, true, true, tr("Zakończ nagrywanie")};
    case DictationPhase::paused:
        return {QStringLiteral("pause.fill"), 0.96, false, false, true, tr("Zakończ nagrywanie")};
    case DictationPhase::transcribing:
    case DictationPhase::enhancing:
        // Both processing phases share one look, so moving between them changes nothing on the
        // button.
        return {QStringLiteral("mic.fill"), 0.7, true, false, false, tr("Przetwarzanie")};
    }
    return {};
}

double OrbButton::symbolPointSize(double size)
{
    // A 64-point orb gets 26.88, rounded to 27.
    return std::round(size * 0.42);
}

double OrbButton::recordDotDiameter(double size)
{
    // 7.36 for a 64-point orb; below about 43.5 points the minimum of 5 takes over.
    return std::max(size * 0.115, 5.0);
}

double OrbButton::borderWidth(double size)
{
    // The minimum applies before the factor: a 64-point orb gets 1.5, and anything under 51.2
    // points gets 1.2.
    return std::max(size / 64, 0.8) * 1.5;
}

double OrbButton::arcLineWidth(double size)
{
    return std::max(size * 0.0375, 1.8);
}

double OrbButton::arcAngle(double time, bool reduceMotion)
{
    if (reduceMotion)
        return -90;
    // One turn takes 1.4 s, starting at -90, the top. At 0.35 s a quarter has passed and the
    // result is 0; `paintArc` adds 90 to get the rotation from the top.
    return std::fmod(time, 1.4) / 1.4 * 360 - 90;
}

double OrbButton::arcOpacity(double time, bool reduceMotion)
{
    if (!reduceMotion)
        return 1;
    // With the arc standing still, its opacity swings between 0.55 and 0.9 instead, once in about
    // 2.9 s, so processing still shows as activity.
    return (std::sin(2.2 * time) * 0.5 + 0.5) * 0.35 + 0.55;
}

void OrbButton::setPhase(DictationPhase phase)
{
    if (phase == m_phase)
        return;
    // Taken before `m_phase` changes, since the dot and the symbol swap below compare the old look
    // with the new.
    const Look before = look(m_phase);
    const bool dotBefore = before.showsRecordDot;
    m_phase = phase;
    // The pulse restarts only when the dot appears, so it begins at its resting size. Its clock is
    // not stopped when the dot goes, which lets the dot keep pulsing while it fades out.
    if (look(phase).showsRecordDot && !dotBefore)
        m_pulse.start();
    const Look now = look(phase);
    const GlassMotion motion =
        isVisible() ? GlassMotion::timed(0.18, GlassCurve::easeOut) : GlassMotion::none();
    m_symbolOpacity->animateTo(now.symbolOpacity, motion);
    m_arc->animateTo(now.showsArc ? 1 : 0, motion);
    m_recordDot->animateTo(now.showsRecordDot ? 1 : 0, motion);
    // Idle to recording keeps the same symbol and skips this; recording to paused swaps it. The
    // swap value goes back to 0 first, so that the new symbol starts from nothing while
    // `paintEvent` still draws the previous one.
    if (now.symbol != before.symbol) {
        m_previousSymbol = before.symbol;
        m_symbolSwap->setTarget(0, false);
        m_symbolSwap->animateTo(1, motion);
    }
    follow();
}

OrbButton::Fades OrbButton::fades() const
{
    return {m_symbolOpacity->value(), m_arc->value(), m_recordDot->value(), m_symbolSwap->value()};
}

bool OrbButton::reduceMotion() const
{
    return GlassEnvironment::of(this).reduceMotion();
}

void OrbButton::follow()
{
    const Look now = look(m_phase);
    setAccessibleName(now.accessibleName);
    // The arc needs frames even under reduced motion, because its opacity still changes; the dot
    // then holds still and needs none. The check below leaves a running timer alone, so its
    // current interval isn't cut short.
    const bool moving = now.showsArc || (now.showsRecordDot && !reduceMotion());
    if (moving && !m_frames.isActive())
        m_frames.start();
    else if (!moving)
        m_frames.stop();
    update();
}

QSize OrbButton::sizeHint() const
{
    return {int(std::ceil(m_size)) + 2 * m_margin, int(std::ceil(m_size)) + 2 * m_margin};
}

bool OrbButton::hitButton(const QPoint &pos) const
{
    if (!look(m_phase).takesClicks)
        return false;
    // Only the disc counts, not the margin or the corners of its square. With size 64 and margin
    // 12 the centre is (44, 44): a click at (66, 66) is 31.1 away and hits, one at (70, 70) is
    // 36.8 away and misses.
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QPointF d = QPointF(pos) - centre;
    return std::hypot(d.x(), d.y()) <= m_size / 2;
}

void OrbButton::paintBubble(QPainter &painter, const QRectF &box) const
{
    const double s = m_size;
    const QPainterPath circle = [&] {
        QPainterPath path;
        path.addEllipse(box);
        return path;
    }();
    // On glass the shadow scales with the orb; otherwise its measures are fixed, whatever the
    // size.
    const GlassShadowSpec shadow = m_isGlass
                                       ? GlassShadowSpec{blackAt(0.13), s / 64 * 8, s / 64 * 2}
                                       : GlassShadowSpec{blackAt(0.12), 10, 4};
    GlassSurface::paintShadow(painter, box, GlassShape::circle(), shadow);
    painter.fillPath(circle, whiteAt(m_isGlass ? 0.1 : 0.14));
    QRadialGradient highlight(box.topLeft() + QPointF(0.3 * s, 0.24 * s), s * 0.5);
    highlight.setColorAt(0, whiteAt(0.25));
    highlight.setColorAt(0.5, whiteAt(0.06));
    highlight.setColorAt(1, Qt::transparent);
    painter.fillPath(circle, highlight);
    QRadialGradient glow(box.topLeft() + QPointF(0.5 * s, 0.35 * s), s * 0.62);
    glow.setColorAt(0, Qt::transparent);
    glow.setColorAt(0.5, Qt::transparent);
    glow.setColorAt(1, whiteAt(0.14));
    painter.fillPath(circle, glow);
    const double line = borderWidth(s);
    QLinearGradient border(box.topLeft(), box.bottomRight());
    border.setColorAt(0, whiteAt(0.85));
    border.setColorAt(0.5, whiteAt(0.25));
    border.setColorAt(1, whiteAt(0.55));
    painter.setPen(QPen(QBrush(border), line));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the circle is inset by half the line to keep the whole
    // border inside the box.
    painter.drawEllipse(box.adjusted(line / 2, line / 2, -line / 2, -line / 2));
}

void OrbButton::paintArc(QPainter &painter, const QRectF &box, double time) const
{
    const bool still = reduceMotion();
    const QRectF ring =
        box.adjusted(m_size * 0.078, m_size * 0.078, -m_size * 0.078, -m_size * 0.078);
    const double line = arcLineWidth(m_size);
    const QList<RecorderShadows::Shadow> glow{{whiteAt(0.6), 3, 0}};
    painter.save();
    // Multiplied into the painter's opacity rather than replacing it, because `paintEvent` has
    // already set the arc's fade there.
    painter.setOpacity(painter.opacity() * arcOpacity(time, still));
    RecorderShadows::paint(painter, box, glow, [&](QPainter &p) {
        p.translate(ring.center());
        // Clockwise from the top; Qt's angles run counter-clockwise.
        p.rotate(arcAngle(time, still) + 90);
        p.translate(-ring.center());
        // The gradient starts at the top and runs counter-clockwise, so its last 30 % covers the
        // same 108 degrees as the stroke drawn clockwise below. The stroke is nearly opaque at the
        // top and clear at its other end.
        QConicalGradient gradient(ring.center(), 90);
        gradient.setColorAt(0, whiteAt(0));
        gradient.setColorAt(0.7, whiteAt(0));
        gradient.setColorAt(1, whiteAt(0.95));
        p.setPen(QPen(QBrush(gradient), line, Qt::SolidLine, Qt::RoundCap));
        // The first 30 % of the circle, clockwise from the top.
        p.drawArc(ring, 90 * 16, -int(0.3 * 360 * 16));
    });
    painter.restore();
}

void OrbButton::paintRecordDot(QPainter &painter, const QRectF &box) const
{
    const double d = recordDotDiameter(m_size);
    const double scale =
        reduceMotion() || !m_pulse.isValid() ? 1.0 : pulseScale(m_pulse.elapsed() / 1000.0);
    // Placed from the unscaled diameter, so the pulse grows around a fixed point. On a 64-point
    // orb the centre lies 10.08 in from the right and top edges.
    const QPointF centre(box.right() - m_size * 0.1 - d / 2, box.top() + m_size * 0.1 + d / 2);
    const QRectF dot(centre - QPointF(d * scale / 2, d * scale / 2), QSizeF(d, d) * scale);
    GlassSurface::paintShadow(painter, dot, GlassShape::circle(),
                              {withOpacity(PevrinColor::recordRed, 0.8), m_size / 64 * 6, 0});
    painter.setPen(Qt::NoPen);
    painter.setBrush(PevrinColor::recordRed);
    painter.drawEllipse(dot);
}

void OrbButton::paintSymbol(QPainter &painter, const QRectF &box, const QString &symbol,
                            double opacity, double scale) const
{
    // Skips a symbol that would not show, such as the new one in the first frame of a swap.
    if (opacity <= 0 || scale <= 0)
        return;
    const double points = symbolPointSize(m_size);
    const QRectF glyph(box.center() - QPointF(points / 2, points / 2), QSizeF(points, points));
    painter.save();
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-box.center());
    RecorderShadows::paint(
        painter, glyph.adjusted(-2, -2, 2, 2), RecorderShadows::floatingHalo(),
        [&](QPainter &p) { GlassSymbols::paint(p, symbol, glyph, points, whiteAt(opacity)); });
    painter.restore();
}

void OrbButton::paintEvent(QPaintEvent *)
{
    const Look now = look(m_phase);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(m_margin, m_margin, m_size, m_size);
    const double scale = m_press->value();
    // Scaling around the centre makes the whole orb shrink in place when pressed, with its shadow,
    // arc and dot.
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-box.center());
    paintBubble(painter, box);
    // Replacing a symbol: the old one shrinks and fades as the new grows in.
    const double opacity = std::clamp(m_symbolOpacity->value(), 0.0, 1.0);
    // Clamped because a spring may run past its target. Halfway through a swap both symbols are
    // drawn at half the opacity and at 0.75 scale.
    const double swap = std::clamp(m_symbolSwap->value(), 0.0, 1.0);
    if (swap < 1 && !m_previousSymbol.isEmpty())
        paintSymbol(painter, box, m_previousSymbol, opacity * (1 - swap), 1 - 0.5 * swap);
    paintSymbol(painter, box, now.symbol, opacity * swap, 0.5 + 0.5 * swap);
    // The arc and the dot fade out after their phase has gone.
    if (const double arc = m_arc->value(); arc > 0) {
        painter.save();
        painter.setOpacity(std::min(arc, 1.0));
        paintArc(painter, box, QDateTime::currentMSecsSinceEpoch() / 1000.0 - referenceDateOffset);
        painter.restore();
    }
    if (const double dot = m_recordDot->value(); dot > 0) {
        painter.save();
        painter.setOpacity(std::min(dot, 1.0));
        paintRecordDot(painter, box);
        painter.restore();
    }
}
