#pragma once

#include "Data/Stats.h"
#include "Data/TrendMode.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>

// The dashboard's trend: one value per day, as bars or, in running
// totals, as a filled smooth curve under its line. Painted, no state.
class TrendChart : public QWidget
{
    Q_OBJECT

public:
    explicit TrendChart(QWidget *parent = nullptr);

    void setData(QList<DayBucket> buckets, TrendMode mode, TrendMetric metric, int range);

    // What is drawn, apart from how.
    static QList<double> series(const QList<DayBucket> &buckets, TrendMode mode,
                                TrendMetric metric);
    static double yMax(const QList<double> &values);
    // About three even, round values from 0 up to the top.
    static QList<double> ticks(double top);
    // A label under every day, every second or every fifth.
    static int labelStride(int range);
    // Centripetal Catmull-Rom through every point; area and line share it.
    static QPainterPath spline(const QList<QPointF> &points);
    QString accessibilityLabel() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<DayBucket> m_buckets;
    TrendMode m_mode = TrendMode::daily;
    TrendMetric m_metric = TrendMetric::words;
    int m_range = 14;
};
