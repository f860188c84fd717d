/*
 * Draws the decorative and informative parts of the onboarding with QPainter: the brand symbol,
 * the orb, the header, the key cap, the waveform and the progress track. Sizes come from static
 * helpers that the painting code shares, so what is measured and what is drawn agree. Two pieces
 * move: the waveform recomputes its bars from the clock on a timer, and the progress track follows
 * a spring whose changes trigger repaints. The orb is special in that its glow is a separate
 * widget living in an ancestor, which has to be placed again whenever the orb moves, changes
 * parent or changes visibility.
 */
#include "UI/Onboarding/OnboardingPieces.h"

#include "UI/DesignSystem.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassIconBadge.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Onboarding/BrandWordmark.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QRadialGradient>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The SVG is parsed once, on the first paint that needs it, and then shared by the brand marks and
// orbs.
QSvgRenderer &brandSymbol()
{
    static QSvgRenderer renderer(QStringLiteral(":/brand/BrandSymbol.svg"));
    return renderer;
}

} // namespace

// MARK: brand mark

OnboardingBrandMark::OnboardingBrandMark(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

OnboardingBrandMark::~OnboardingBrandMark() = default;

void OnboardingBrandMark::paint(QPainter &painter, const QRectF &square)
{
    // The shorter side decides: a 60 by 40 area gets a 40 by 40 symbol, moved 10 in from the left,
    // so the symbol is never stretched.
    const double side = std::min(square.width(), square.height());
    QRectF fitted(0, 0, side, side);
    fitted.moveCenter(square.center());
    QSvgRenderer &renderer = brandSymbol();
    // If the resource can't be loaded, nothing is drawn and the rest of the widget still appears.
    if (renderer.isValid())
        renderer.render(&painter, fitted);
}

void OnboardingBrandMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paint(painter, rect());
}

// MARK: orb

// The orb's glow, a sibling drawn under it so that it takes no room.
class OnboardingOrb::Glow : public QWidget
{
public:
    Glow(double size, QWidget *parent)
        : QWidget(parent)
        , m_size(size)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        // The radius 0.95 is half the orb plus the 0.45 spill, so the circle just reaches the
        // edges of glowRect(). The pink stays even out to 0.3 of the size, which is stop 0.3 /
        // 0.95, about 0.316. The violet sits halfway through the rest, at about 0.658, and the
        // colour has faded out at the rim.
        QRadialGradient gradient(centre, 0.95 * m_size);
        const double start = 0.3 / 0.95;
        gradient.setColorAt(0, withOpacity(PevrinColor::brandPink, 0.45));
        gradient.setColorAt(start, withOpacity(PevrinColor::brandPink, 0.45));
        gradient.setColorAt(start + (1 - start) / 2, withOpacity(PevrinColor::brandViolet, 0.18));
        gradient.setColorAt(1, Qt::transparent);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(centre, 0.95 * m_size, 0.95 * m_size);
    }

private:
    double m_size;
};

OnboardingOrb::OnboardingOrb(double size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    // Rounded up so that an orb of fractional size isn't cut off at its right and bottom edges.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    placeGlow();
}

OnboardingOrb::~OnboardingOrb()
{
    // The glow is a child of an ancestor, not of the orb, so it would otherwise outlive the orb.
    // If that ancestor has already destroyed it, the guarded pointer is null and the delete does
    // nothing.
    delete m_glow.data();
}

double OnboardingOrb::highlightOpacity(bool reduceTransparency)
{
    return reduceTransparency ? 0.08 : 0.28;
}

QRectF OnboardingOrb::glowRect() const
{
    // For an orb of 100 this gives a rectangle from -45, -45 that is 190 wide and high.
    const double spill = 0.45 * m_size;
    return QRectF(-spill, -spill, m_size + 2 * spill, m_size + 2 * spill);
}

// Keeps the glow in step with the orb. As a sibling rather than a child, it doesn't follow the
// orb's position, visibility or parent by itself. The event is still passed on to QWidget.
bool OnboardingOrb::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        placeGlow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void OnboardingOrb::placeGlow()
{
    // The glow lives in the nearest ancestor with room for it, under the
    // branch that holds the orb.
    QWidget *host = parentWidget();
    // `below` is kept as the direct child of `host` on the way down to the orb, because
    // stackUnder() works only between siblings. The climb ends at the first ancestor that holds
    // the whole glow, or at the topmost one, where the glow may be clipped.
    QWidget *below = this;
    while (
        host && host->parentWidget() &&
        !host->rect().contains(glowRect().translated(mapTo(host, QPoint(0, 0))).toAlignedRect())) {
        below = host;
        host = host->parentWidget();
    }
    // An orb without a parent is a window of its own and has nowhere to put a glow.
    if (!host) {
        delete m_glow.data();
        return;
    }
    // A new host means a new glow widget. With the same host the existing one is just moved, so
    // repeated calls are cheap.
    if (!m_glow || m_glow->parentWidget() != host) {
        delete m_glow.data();
        m_glow = new Glow(m_size, host);
    }
    m_glow->setGeometry(glowRect().translated(mapTo(host, QPoint(0, 0))).toAlignedRect());
    m_glow->setVisible(isVisible());
    m_glow->stackUnder(below);
}

void OnboardingOrb::paintEvent(QPaintEvent *)
{
    // An ancestor moved without the orb hearing of it.
    if (m_glow &&
        m_glow->geometry() !=
            glowRect().translated(mapTo(m_glow->parentWidget(), QPoint(0, 0))).toAlignedRect())
        placeGlow();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painting uses the exact size, not the widget's rounded-up one, so the proportions hold for
    // fractional sizes.
    const QRectF body(0, 0, m_size, m_size);
    const GlassShape circle = GlassShape::circle();
    const GlassEnvironment &environment = GlassEnvironment::of(this);
    const GlassLook look =
        GlassSurface::look({GlassSurfaceKind::clear, whiteAt(0.16), true,
                            environment.reduceTransparency(), environment.windowTone()});
    GlassSurface::paintBackground(painter, body, circle, look);

    // A light spot towards the upper left: for an orb of 100 it is centred at 34, 20 and fades out
    // over a radius of 62.
    QRadialGradient highlight(QPointF(0.34 * m_size, 0.2 * m_size), 0.62 * m_size);
    highlight.setColorAt(0, whiteAt(highlightOpacity(environment.reduceTransparency())));
    highlight.setColorAt(1, whiteAt(0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(highlight);
    painter.drawEllipse(body);

    QLinearGradient rim(body.topLeft(), body.bottomRight());
    rim.setColorAt(0, whiteAt(0.75));
    rim.setColorAt(0.5, whiteAt(0.15));
    rim.setColorAt(1, whiteAt(0.35));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(rim), 1.5));
    // Inset by half the 1.5 pen width, so the outer edge of the stroke falls on the body's edge
    // and isn't clipped.
    painter.drawEllipse(body.adjusted(0.75, 0.75, -0.75, -0.75));

    QRectF symbol(0, 0, 0.56 * m_size, 0.56 * m_size);
    symbol.moveCenter(body.center());
    // The shadow is cast by a rounded square standing in for the symbol's outline, shifted 2 down.
    // It has to be painted before the symbol to lie under it.
    GlassSurface::paintShadow(painter, symbol.translated(0, 2),
                              GlassShape::roundedRectangle(0.2 * symbol.width()),
                              {blackAt(0.25), 6, 0});
    OnboardingBrandMark::paint(painter, symbol);
}

// MARK: wordmark

OnboardingWordmark::OnboardingWordmark(double orbSize, QWidget *parent)
    : QWidget(parent)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(22);
    // The zero margins leave no room for the spill here, so in a larger window the orb's glow ends
    // up in an ancestor of this widget.
    m_orb = new OnboardingOrb(orbSize, this);
    stack->addWidget(m_orb, 0, Qt::AlignHCenter);
    auto *wordmark = new BrandWordmark(50, this);
    stack->addWidget(wordmark, 0, Qt::AlignHCenter);
}

// MARK: header

OnboardingHeader::OnboardingHeader(const QString &symbol, const QString &title,
                                   const QString &subtitle, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(new GlassIconBadge(symbol, 48, PevrinColor::brandViolet, this), 0,
                   Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title = new GlassLabel(title, GlassFont::face(QStringLiteral("Manrope-SemiBold"), 26),
                             GlassColor::textPrimary, this);
    m_title->setAccessibleDescription(QStringLiteral("heading"));
    m_subtitle = new GlassLabel(subtitle, GlassFont::face(QStringLiteral("Inter-Regular"), 14),
                                GlassColor::textSecondary, this);
    m_subtitle->setWrapping();
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // The stretch gives the texts all the width the badge leaves, which is what the wrapping
    // subtitle breaks its lines against.
    row->addLayout(texts, 1);
}

void OnboardingHeader::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
}

// MARK: keycap

namespace {

// Used for both measuring and drawing. If the two used different fonts, the name could run out of
// its cap.
QFont keycapFont(double height)
{
    return GlassFont::face(QStringLiteral("Inter-SemiBold"), 0.5 * height);
}

} // namespace

OnboardingKeycap::OnboardingKeycap(const QString &keyName, double height, QWidget *parent)
    : QWidget(parent)
    , m_keyName(keyName)
    , m_height(height)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QCoreApplication::translate("OnboardingKeycap", "Skrót nagrywania"));
    // The accessible name says what the cap stands for and the description holds the key itself,
    // so setKeyName() has to refresh the description too.
    setAccessibleDescription(keyName);
}

void OnboardingKeycap::setKeyName(const QString &keyName)
{
    if (keyName == m_keyName)
        return;
    m_keyName = keyName;
    setAccessibleDescription(keyName);
    // The width depends on the name, so the layout must ask for the size hint again; a repaint
    // alone would keep the old width.
    updateGeometry();
    update();
}

QSizeF OnboardingKeycap::capSize(const QString &keyName, double height)
{
    const double text = QFontMetricsF(keycapFont(height)).horizontalAdvance(keyName);
    // Padding is 0.34 of the height on both sides. At height 40 a name 20 wide needs 47.2 and gets
    // the minimum of 56, while one 50 wide gets 77.2.
    return {std::max(1.4 * height, text + 2 * 0.34 * height), height};
}

QSize OnboardingKeycap::sizeHint() const
{
    const QSizeF size = capSize(m_keyName, m_height);
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void OnboardingKeycap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF cap(QPointF(0, 0), capSize(m_keyName, m_height));
    const GlassShape shape = GlassShape::roundedRectangle(0.26 * m_height);
    painter.fillPath(shape.path(cap), whiteAt(0.06));
    GlassSurface::paintRim(painter, cap, shape, GlassColor::rim(0.22, 0.2), 1);
    painter.setFont(keycapFont(m_height));
    painter.setPen(GlassColor::textPrimary);
    painter.drawText(cap, Qt::AlignCenter | Qt::TextSingleLine, m_keyName);
}

// MARK: waveform

OnboardingWaveform::OnboardingWaveform(int barCount, double barWidth, double spacing,
                                       double maxHeight, QWidget *parent)
    : QWidget(parent)
    , m_barCount(std::max(0, barCount))
    , m_barWidth(barWidth)
    , m_spacing(spacing)
    , m_maxHeight(maxHeight)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Integer division gives 33 ms, about 30 frames a second. A tick only asks for a repaint;
    // heights come from the clock, so a late tick skips ahead without slowing the motion.
    m_timer.setInterval(1000 / 30);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

double OnboardingWaveform::barHeight(int index, int barCount, double barWidth, double maxHeight,
                                     double seconds, bool reduceMotion)
{
    const double middle = (barCount - 1) / 2.0;
    // One bar has no distance from the middle to measure.
    if (middle <= 0)
        return barWidth;
    const double t = reduceMotion ? 0 : seconds;
    // In motion the amplitude swings between 0.62 and 1. Neighbouring bars are 0.9 radians apart
    // in phase and run at one of four speeds, from 2.1 to 3.15 radians a second, so they don't
    // move in unison.
    const double amplitude =
        reduceMotion
            ? 0.8
            : 0.62 + 0.38 * (0.5 + 0.5 * std::sin(0.9 * index + t * (2.1 + 0.35 * (index % 4))));
    // Distance from the middle, scaled for the bell curve. With 5 bars, a maximum of 50 and
    // reduced motion, the middle bar is 40 high, the next ones about 20.9 and the outer ones about
    // 2.97, which a bar width of 3 raises to 3.
    const double distance = (index - middle) / (0.62 * middle);
    const double height = std::exp(-distance * distance) * amplitude * maxHeight;
    // Written this way round, the comparison also turns a NaN height into the bar width.
    return height >= barWidth ? height : barWidth;
}

double OnboardingWaveform::referenceSeconds()
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return double(reference.msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
}

bool OnboardingWaveform::reduceMotion() const
{
    return GlassEnvironment::of(this).reduceMotion();
}

QList<double> OnboardingWaveform::currentHeights() const
{
    const bool still = reduceMotion();
    // The clock is read once for the whole row, so the bars belong to the same instant.
    const double now = referenceSeconds();
    QList<double> heights;
    for (int i = 0; i < m_barCount; ++i)
        heights.append(barHeight(i, m_barCount, m_barWidth, m_maxHeight, now, still));
    return heights;
}

QSize OnboardingWaveform::sizeHint() const
{
    // There is one gap fewer than bars: 20 bars of 3 with gaps of 4 make 60 + 76 = 136. The zero
    // case avoids a negative width.
    const double width =
        m_barCount > 0 ? m_barCount * m_barWidth + (m_barCount - 1) * m_spacing : 0;
    return {int(std::ceil(width)), int(std::ceil(m_maxHeight))};
}

void OnboardingWaveform::paintEvent(QPaintEvent *)
{
    // A change of the environment reaches its views as a repaint.
    const bool still = reduceMotion();
    // Equality here means a mismatch: still with the timer running, or moving with it stopped.
    // Starting it only on a mismatch matters, because restarting a running timer at every paint
    // would reset its interval.
    if (still == m_timer.isActive() && m_barCount > 0)
        still ? m_timer.stop() : m_timer.start();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QList<double> heights = currentHeights();
    const double centre = height() / 2.0;
    // All glows are painted before the first bar, so a neighbour's glow can't lie over a bar that
    // is already drawn.
    for (int pass = 0; pass < 2; ++pass) {
        double x = 0;
        for (const double bar : heights) {
            QRectF capsule(x, centre - bar / 2, m_barWidth, bar);
            if (pass == 0) {
                // The soft glow around the row.
                const QRectF glow = capsule.adjusted(-1.5, -1.5, 1.5, 1.5);
                painter.setBrush(whiteAt(0.14));
                painter.drawPath(GlassShape::capsule().path(glow));
            } else {
                painter.setBrush(whiteAt(0.92));
                painter.drawPath(GlassShape::capsule().path(capsule));
            }
            x += m_barWidth + m_spacing;
        }
    }
}

void OnboardingWaveform::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void OnboardingWaveform::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hidden waveform needs no ticks; showEvent() decides anew whether to start them.
    m_timer.stop();
}

void OnboardingWaveform::updateTimer()
{
    if (isVisible() && !reduceMotion() && m_barCount > 0)
        m_timer.start();
    else
        m_timer.stop();
    update();
}

// MARK: progress track

namespace {

constexpr SpringParameters trackSpring{0.38, 0.85};

double clampedFraction(double fraction)
{
    // NaN and both infinities count as nothing done, so positive infinity gives 0 and not a full
    // track. std::clamp alone would let NaN through to the geometry.
    if (!std::isfinite(fraction))
        return 0;
    return std::clamp(fraction, 0.0, 1.0);
}

} // namespace

OnboardingProgressTrack::OnboardingProgressTrack(double fraction, double height, QWidget *parent)
    : QWidget(parent)
    , m_fraction(fraction)
    , m_height(height)
    , m_shown(new SpringValue(clampedFraction(fraction), trackSpring, this))
{
    setFixedHeight(int(std::ceil(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString());
    connect(m_shown, &SpringValue::changed, this, qOverload<>(&QWidget::update));
}

void OnboardingProgressTrack::setFraction(double fraction)
{
    // The raw value is kept for fraction(), while the spring gets the clamped one. The change is
    // animated only for a visible track without reduced motion; otherwise there would be nobody to
    // see it or it would be unwanted.
    m_fraction = fraction;
    m_shown->setTarget(clampedFraction(fraction),
                       isVisible() && !GlassEnvironment::of(this).reduceMotion());
    update();
}

double OnboardingProgressTrack::fillWidth(double fraction, double height, double width)
{
    const double f = clampedFraction(fraction);
    if (f <= 0)
        return 0;
    // A capsule narrower than its height would lose its round ends. In a track 320 wide and 8
    // high, 0.01 gives 3.2 and is raised to 8, while 0.5 gives 160.
    return std::max(height, f * width);
}

double OnboardingProgressTrack::shownFillWidth() const
{
    // Goes through the clamping in fillWidth(), so a spring that swings past 1 can't draw beyond
    // the track.
    return fillWidth(m_shown->value(), m_height, width());
}

QSize OnboardingProgressTrack::sizeHint() const
{
    return {320, int(std::ceil(m_height))};
}

void OnboardingProgressTrack::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, width(), m_height);
    const GlassShape capsule = GlassShape::capsule();
    const GlassEnvironment &environment = GlassEnvironment::of(this);
    GlassSurface::paintBackground(
        painter, track, capsule,
        GlassSurface::look({GlassSurfaceKind::track, std::nullopt, false,
                            environment.reduceTransparency(), environment.windowTone()}));
    const double fill = shownFillWidth();
    if (fill <= 0)
        return;
    // The minimum fill equals the height, which can exceed the width of a very narrow track; the
    // cap keeps the bar inside.
    const QRectF bar(0, 0, std::min(fill, double(width())), m_height);
    GlassSurface::paintShadow(painter, bar, capsule,
                              {withOpacity(PevrinColor::brandPink, 0.7), 6, 0});
    // The gradient spans the filled bar, not the track, so all three colours show at any progress.
    QLinearGradient brand(bar.topLeft(), bar.topRight());
    brand.setColorAt(0, PevrinColor::brandViolet);
    brand.setColorAt(0.5, PevrinColor::brandPink);
    brand.setColorAt(1, PevrinColor::brandOrange);
    painter.fillPath(capsule.path(bar), brand);
    // Runs from the top edge to the middle of the bar; below that the last, fully transparent stop
    // continues and leaves the brand colours untouched.
    QLinearGradient shine(bar.topLeft(), QPointF(bar.left(), bar.center().y()));
    shine.setColorAt(0, whiteAt(0.45));
    shine.setColorAt(1, whiteAt(0));
    painter.fillPath(capsule.path(bar), shine);
}
