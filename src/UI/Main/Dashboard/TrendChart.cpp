/*
 * Paints one value per day as rounded bars or as a smooth filled curve, with a value grid behind
 * and dates below. setData only stores its input and asks for a repaint; the derived numbers are
 * worked out again in each paintEvent. There series turns the buckets into plain values, yMax
 * gives the top of the scale, and grid lines, bars and curve points are all placed by that one
 * scale. The static helpers read no widget state, so they work without a chart.
 */
#include "UI/Main/Dashboard/TrendChart.h"

#include "App/Base/AppLanguage.h"
#include "Meetings/MeetingDateText.h"
#include "Support/Clock/LocalTimeZone.h"
#include "UI/DesignSystem.h"
#include "UI/Glass/GlassTokens.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double labelWidth = 44;
constexpr double axisHeight = 20;

QLinearGradient verticalGradient(const QRectF &box, const QList<QColor> &colors)
{
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    for (qsizetype i = 0; i < colors.size(); ++i)
        gradient.setColorAt(double(i) / double(colors.size() - 1), colors[i]);
    return gradient;
}

} // namespace

TrendChart::TrendChart(QWidget *parent)
    : QWidget(parent)
{
    // QWidget's default size hint is empty, so with the fixed vertical policy this minimum is also
    // the height a layout gives the chart.
    setMinimumHeight(120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TrendChart::setData(QList<DayBucket> buckets, TrendMode mode, TrendMetric metric, int range)
{
    m_buckets = std::move(buckets);
    m_mode = mode;
    m_metric = metric;
    m_range = range;
    // Built from the fields just set, so it has to come after them.
    setAccessibleName(accessibilityLabel());
    update();
}

QList<double> TrendChart::series(const QList<DayBucket> &buckets, TrendMode mode,
                                 TrendMetric metric)
{
    // Totals are taken on whole buckets, before the metric is picked out of them.
    const QList<DayBucket> shown =
        mode == TrendMode::cumulative ? Stats::cumulative(buckets) : buckets;
    QList<double> values;
    values.reserve(shown.size());
    for (const DayBucket &bucket : shown)
        values.append(Stats::metricValue(bucket, metric));
    return values;
}

double TrendChart::yMax(const QList<double> &values)
{
    const double largest = values.isEmpty() ? 0 : *std::max_element(values.cbegin(), values.cend());
    // Leaves 15 percent of headroom: a largest value of 100 gives 115. An empty or all-zero series
    // gives 1, so that paintEvent can divide by the result.
    return largest > 0 ? largest * 1.15 : 1;
}

// Expects a top above 0, which yMax provides; a top of 0 would make the step 0 and the second loop
// endless.
QList<double> TrendChart::ticks(double top)
{
    // The nice step nearest to a third of the range: 1, 2 or 5 times a power of ten.
    const double rough = top / 3;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    // Stops at the first step that is at least 5/6 of rough. For a top of 115, rough is 38.3 and
    // power 10; 10 and 20 are too small and 50 fits, so the ticks are 0, 50 and 100. Factor 10
    // serves a rough such as 9, where 5 is still too small.
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step * 3 >= rough * 2.5)
            break;
    }
    QList<double> values;
    // The small allowance keeps a tick equal to top even when repeated adding has drifted just
    // above it.
    for (double tick = 0; tick <= top + 1e-9; tick += step)
        values.append(tick);
    return values;
}

int TrendChart::labelStride(int range)
{
    if (range < 8)
        return 1;
    if (range < 15)
        return 2;
    return 5;
}

QPainterPath TrendChart::spline(const QList<QPointF> &points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    // Past either end the end point itself is used again, so the curve leaves the first point and
    // reaches the last with a tangent of almost zero length.
    const auto at = [&points](qsizetype i) {
        return points[std::clamp<qsizetype>(i, 0, points.size() - 1)];
    };
    // The square root of the distance makes the spacing centripetal: points 16 apart are 4 apart
    // in t.
    const auto knot = [](const QPointF &a, const QPointF &b, double t) {
        const QPointF d = b - a;
        return t + std::pow(std::hypot(d.x(), d.y()), 0.5);
    };
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QPointF p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        // Centripetal parameters; equal points get a small step so nothing divides by 0.
        const double t0 = 0;
        const double t1 = std::max(knot(p0, p1, t0), t0 + 1e-6);
        const double t2 = std::max(knot(p1, p2, t1), t1 + 1e-6);
        const double t3 = std::max(knot(p2, p3, t2), t2 + 1e-6);
        // Tangents at p1 and p2, scaled by t2 - t1 to suit a segment that runs from 0 to 1.
        const QPointF m1 =
            (t2 - t1) * ((p1 - p0) / (t1 - t0) - (p2 - p0) / (t2 - t0) + (p2 - p1) / (t2 - t1));
        const QPointF m2 =
            (t2 - t1) * ((p2 - p1) / (t2 - t1) - (p3 - p1) / (t3 - t1) + (p3 - p2) / (t3 - t2));
        // A Bezier control point lies a third of the tangent from its end point, which turns the
        // tangents into the cubic that Qt draws.
        path.cubicTo(p1 + m1 / 3, p2 - m2 / 3, p2);
    }
    return path;
}

QString TrendChart::accessibilityLabel() const
{
    return QCoreApplication::translate("TrendChart", "Wykres: %1, %2, %3 dni")
        .arg(displayName(m_metric), displayName(m_mode))
        .arg(m_range);
}

void TrendChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor gridColor = whiteAt(0.12);
    const QColor labelColor = whiteAt(0.62);
    const QRectF plot(labelWidth, 4, width() - labelWidth, height() - 4 - axisHeight);
    const QList<double> values = series(m_buckets, m_mode, m_metric);
    const double top = yMax(values);
    // y grows downwards, so values are taken off the bottom. At height 120 the plot runs from 4 to
    // 100; with a top of 115 the value 100 lands at about 16.5.
    const auto yOf = [&](double v) { return plot.bottom() - v / top * plot.height(); };

    painter.setFont(GlassFont::ui(11, QFont::Normal));
    for (double tick : ticks(top)) {
        const double y = yOf(tick);
        QPen dashed(gridColor, 1);
        dashed.setDashPattern({2, 4});
        painter.setPen(dashed);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(labelColor);
        painter.drawText(QRectF(0, y - 8, labelWidth - 8, 16), Qt::AlignRight | Qt::AlignVCenter,
                         Stats::abbreviate(tick));
    }
    painter.setPen(QPen(gridColor, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());

    // Counts at least one day, so an empty chart does not divide by 0.
    const qsizetype days = std::max<qsizetype>(1, m_buckets.size());
    const double slot = plot.width() / double(days);
    if (m_mode == TrendMode::daily) {
        // Spans the whole plot rather than one bar, so the colour depends on the height in the
        // chart and a low bar shows only the violet end.
        const QLinearGradient fill = verticalGradient(
            plot, {whiteAt(0.92), whiteAt(0.5), withOpacity(PevrinColor::brandViolet, 0.3)});
        for (qsizetype i = 0; i < values.size(); ++i) {
            const double barWidth = slot * 0.42;
            // Centred in its slot: a slot 40 wide holds a bar 16.8 wide, with 11.6 free on each
            // side.
            const QRectF bar(plot.left() + slot * (double(i) + 0.5) - barWidth / 2, yOf(values[i]),
                             barWidth, plot.bottom() - yOf(values[i]));
            if (bar.height() <= 0)
                continue;
            // 8 on top, 2 below, within what the bar's size allows.
            const double topRadius = std::min({8.0, bar.width() / 2, bar.height() / 2});
            // A bar 16.8 wide and 6 high gets radius 3 on top and 2 below.
            const double bottomRadius = std::min(2.0, topRadius);
            QPainterPath shape;
            shape.moveTo(bar.left(), bar.bottom() - bottomRadius);
            shape.lineTo(bar.left(), bar.top() + topRadius);
            shape.quadTo(bar.topLeft(), QPointF(bar.left() + topRadius, bar.top()));
            shape.lineTo(bar.right() - topRadius, bar.top());
            shape.quadTo(bar.topRight(), QPointF(bar.right(), bar.top() + topRadius));
            shape.lineTo(bar.right(), bar.bottom() - bottomRadius);
            shape.quadTo(bar.bottomRight(), QPointF(bar.right() - bottomRadius, bar.bottom()));
            shape.lineTo(bar.left() + bottomRadius, bar.bottom());
            shape.quadTo(bar.bottomLeft(), QPointF(bar.left(), bar.bottom() - bottomRadius));
            painter.fillPath(shape, fill);
        }
    } else if (!values.isEmpty()) {
        QList<QPointF> points;
        for (qsizetype i = 0; i < values.size(); ++i)
            points.append({plot.left() + slot * (double(i) + 0.5), yOf(values[i])});
        // The area reuses this path, closed along the base line, and is filled first so that the
        // stroke stays on top.
        const QPainterPath line = spline(points);
        QPainterPath area = line;
        area.lineTo(points.last().x(), plot.bottom());
        area.lineTo(points.first().x(), plot.bottom());
        area.closeSubpath();
        painter.fillPath(
            area,
            verticalGradient(plot, {whiteAt(0.38), withOpacity(PevrinColor::brandViolet, 0.18),
                                    withOpacity(PevrinColor::brandViolet, 0.02)}));
        painter.setPen(QPen(whiteAt(0.95), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(line);
    }

    painter.setPen(labelColor);
    painter.setFont(GlassFont::ui(11, QFont::Normal));
    // The stride follows m_range, while the slots follow the number of buckets.
    const int stride = labelStride(m_range);
    const QTimeZone zone = localTimeZone();
    for (qsizetype i = 0; i < m_buckets.size(); i += stride) {
        const QString label = MeetingDateText::bySkeleton(m_buckets[i].date, QStringLiteral("dMMM"),
                                                          AppLocale::current(), zone);
        const double x = plot.left() + slot * (double(i) + 0.5);
        painter.drawText(QRectF(x - 40, plot.bottom() + 4, 80, axisHeight - 4),
                         Qt::AlignHCenter | Qt::AlignTop, label);
    }
}
