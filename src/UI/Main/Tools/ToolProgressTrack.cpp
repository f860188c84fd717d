/*
 * Paints a capsule progress track in one of two modes: a bar filled to a known value, or a bar
 * sweeping across while the value is unknown. A known value moves through the m_fraction spring,
 * whose changes repaint the widget. The sweep's position is worked out from the clock at each
 * paint, so the frame timer only asks for repaints and carries no position. syncFrames decides
 * whether that timer runs, and has to be called whenever the value, the visibility or the reduce
 * motion setting changes.
 */
#include "UI/Main/Tools/ToolProgressTrack.h"

#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLocale>
#include <QPainter>
#include <QTimeZone>

#include <cmath>

namespace ToolProgressMath {

double referenceSeconds(const QDateTime &time)
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return double(reference.msecsTo(time)) / 1000.0;
}

// Where in the current sweep a time falls, from 0 up to but not including 1. fmod keeps the sign,
// so a quarter period before the reference gives -0.25 and becomes 0.75. A tiny negative can round
// to exactly 1 when 1 is added, and wraps to 0.
double phase(double seconds)
{
    double p = std::fmod(seconds, sweepPeriod) / sweepPeriod;
    if (p < 0)
        p += 1;
    return p >= 1 ? 0 : p;
}

double sweepOffset(double width, double p)
{
    return 1.35 * width * p - barFraction * width;
}

double clampedFraction(double value)
{
    // NaN is caught here because every comparison with it is false, and it would otherwise reach
    // the bar's geometry.
    if (std::isnan(value) || value <= 0)
        return 0;
    return std::min(value, 1.0);
}

// Never narrower than the track is high, so the capsule keeps its round ends: 0.01 of 200 is 2,
// but a track 6 high gets 6. A value of 0 also shows this dot.
double fillWidth(double value, double width, double height)
{
    return std::max(width * clampedFraction(value), height);
}

// Empty while the value is unknown; 0.456 reads as 46 with the locale's percent sign.
QString accessibleValue(std::optional<double> value, const QLocale &locale)
{
    if (!value)
        return {};
    return locale.toString(std::round(*value * 100.0), 'f', 0) + locale.percent();
}

} // namespace ToolProgressMath

namespace {

class TrackAccessible : public QAccessibleWidget
{
public:
    explicit TrackAccessible(QWidget *track)
        : QAccessibleWidget(track, QAccessible::ProgressBar)
    {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<ToolProgressTrack *>(widget())->accessibleValueText();
        return QAccessibleWidget::text(t);
    }
};

// Null for other classes lets Qt go on to its other factories. The name check is also what makes
// the cast in TrackAccessible::text valid.
QAccessibleInterface *trackFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ToolProgressTrack"))
        return new TrackAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

void installAccessibility()
{
    // A static initialiser runs once, so the factory is registered with the first track and not
    // again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(trackFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QLinearGradient barGradient(const QRectF &bar)
{
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, whiteAt(0.95));
    gradient.setColorAt(1, GlassColor::accent);
    return gradient;
}

} // namespace

// The spring starts at the given value, so a new track shows it at once instead of growing from
// zero. The timer is only configured here; showEvent starts it if needed.
ToolProgressTrack::ToolProgressTrack(std::optional<double> value, double height, QWidget *parent)
    : QWidget(parent)
    , m_value(value)
    , m_height(height)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
    , m_fraction(
          new SpringValue(ToolProgressMath::clampedFraction(value.value_or(0)), {0.38, 0.85}, this))
{
    installAccessibility();
    setFixedHeight(int(std::lround(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_frames.setInterval(16);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(m_fraction, &SpringValue::changed, this, qOverload<>(&QWidget::update));
}

QSize ToolProgressTrack::sizeHint() const
{
    return {200, int(std::lround(m_height))};
}

void ToolProgressTrack::setValue(std::optional<double> value)
{
    m_value = value;
    // An unknown value leaves the spring alone, so the next known one animates from the last
    // fraction.
    if (value)
        m_fraction->setTarget(ToolProgressMath::clampedFraction(*value));
    syncFrames();
    update();
}

void ToolProgressTrack::setClock(Clock clock)
{
    m_clock = std::move(clock);
    update();
}

bool ToolProgressTrack::reduceMotion() const
{
    return GlassEnvironment::of(this).reduceMotion();
}

void ToolProgressTrack::syncFrames()
{
    const bool sweep = !m_value && !reduceMotion() && isVisible();
    // An active timer is left running, since start would begin its interval anew.
    if (sweep && !m_frames.isActive())
        m_frames.start();
    else if (!sweep)
        m_frames.stop();
}

void ToolProgressTrack::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs on every show, so the unique flag keeps repeated shows from stacking up connections to
    // the same environment.
    connect(&GlassEnvironment::of(this), &GlassEnvironment::changed, this,
            &ToolProgressTrack::syncFrames, Qt::UniqueConnection);
    syncFrames();
}

void ToolProgressTrack::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    syncFrames();
}

QString ToolProgressTrack::accessibleValueText() const
{
    return ToolProgressMath::accessibleValue(m_value, QLocale());
}

QRectF ToolProgressTrack::barRect() const
{
    const double w = width();
    const double h = height();
    if (m_value) {
        const double fraction = m_fraction->value();
        return QRectF(0, 0, std::max(w * fraction, h), h);
    }
    // With reduce motion the bar rests at the leading edge, and syncFrames keeps the timer off.
    if (reduceMotion())
        return QRectF(0, 0, ToolProgressMath::barFraction * w, h);
    const double p = ToolProgressMath::phase(ToolProgressMath::referenceSeconds(m_clock()));
    return QRectF(ToolProgressMath::sweepOffset(w, p), 0, ToolProgressMath::barFraction * w, h);
}

void ToolProgressTrack::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const GlassShape capsule = GlassShape::capsule();
    const QPainterPath trackPath = capsule.path(bounds);
    painter.fillPath(trackPath, blackAt(0.06));
    painter.fillPath(trackPath, whiteAt(0.08));

    const QRectF bar = barRect();
    // The filled bar is drawn without a clip, so its glow is not cut to the capsule.
    if (m_value) {
        GlassSurface::paintShadow(painter, bar, capsule,
                                  {withOpacity(GlassColor::accent, 0.6), 6, 0});
        painter.fillPath(capsule.path(bar), barGradient(bar));
    } else {
        painter.save();
        // The sweeping bar starts outside the track and has to be cut to it. Restoring afterwards
        // keeps the clip off the rim drawn last.
        painter.setClipPath(trackPath);
        painter.fillPath(capsule.path(bar), barGradient(bar));
        painter.restore();
    }
    GlassSurface::paintRim(painter, bounds, capsule, GlassColor::rim(0.08, 0.2), 0.5);
}
