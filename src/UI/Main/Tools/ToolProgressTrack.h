#pragma once

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class SpringValue;

namespace ToolProgressMath {

inline constexpr double sweepPeriod = 1.6;
inline constexpr double barFraction = 0.35;

// Seconds since the start of 1 January 2001, UTC.
double referenceSeconds(const QDateTime &time);
// 0 up to (not including) 1 within each sweep period.
double phase(double seconds);
// The sweeping bar's leading edge, from the track's leading edge.
double sweepOffset(double width, double phase);
// The determinate fraction: 0 for non-numbers and values at or below 0.
double clampedFraction(double value);
// Never narrower than a circle as wide as the track is high.
double fillWidth(double value, double width, double height);
// "42%" in the given locale, unclamped; empty while indeterminate.
QString accessibleValue(std::optional<double> value, const QLocale &locale);

} // namespace ToolProgressMath

// A thin glass progress bar: a fraction, or (without one) a bar sweeping
// in step with the clock.
class ToolProgressTrack : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    ToolProgressTrack(std::optional<double> value, double height, QWidget *parent = nullptr);

    std::optional<double> value() const { return m_value; }
    void setValue(std::optional<double> value);
    void setClock(Clock clock);
    // Whether the sweep is redrawn every frame right now.
    bool isSweeping() const { return m_frames.isActive(); }
    // The bar or fill as drawn now, in widget coordinates (before clipping).
    QRectF barRect() const;
    QString accessibleValueText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool reduceMotion() const;
    void syncFrames();

    std::optional<double> m_value;
    double m_height;
    Clock m_clock;
    QTimer m_frames;
    SpringValue *m_fraction;
};
