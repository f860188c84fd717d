/*
 * Paints the waveform for the model's current phase and repaints it on a timer while it moves.
 * Each change of the model runs follow, which starts or stops the timer and asks for a repaint.
 * paintEvent then reads the level and the clock, gets the heights from WaveformMath and fills all
 * bars as one path.
 */
#include "UI/Recorder/WaveformView.h"

#include "Audio/LevelMeter.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Recorder/RecorderModel.h"
#include "UI/Recorder/RecorderShadows.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The animation clock counts from 2001-01-01 UTC.
constexpr double waveReferenceDateOffset = 978307200.0;

double animationTime()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0 - waveReferenceDateOffset;
}

} // namespace

WaveformView::WaveformView(RecorderModel &model, WaveformMath::Bars bars, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_bars(bars)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Needs m_bars already set; the default bars give 15 * 2 + 14 * 3 = 72 by 28.
    setFixedSize(sizeHint());
    m_clock.setInterval(16);
    connect(&m_clock, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(&m_model, &RecorderModel::changed, this, &WaveformView::follow);
    follow();
}

QSize WaveformView::sizeHint() const
{
    return {int(std::ceil(WaveformMath::rowWidth(m_bars))), int(std::ceil(m_bars.maxHeight))};
}

WaveformMath::Moment WaveformView::moment(double time, float level) const
{
    const DictationPhase phase = m_model.phase();
    // Outside recording the level is forced to 0, whatever the caller passes.
    return {phase, phase == DictationPhase::recording ? level : 0.0f, time,
            m_model.isWaveformStill(), GlassEnvironment::of(this).reduceMotion()};
}

QList<double> WaveformView::heights(double time, float level) const
{
    const WaveformMath::Moment now = moment(time, level);
    QList<double> out;
    for (int i = 0; i < m_bars.count; ++i)
        out.append(WaveformMath::barHeight(m_bars, i, now));
    return out;
}

void WaveformView::follow()
{
    const bool animating = WaveformMath::isAnimating(m_model.phase(), m_model.isWaveformStill(),
                                                     GlassEnvironment::of(this).reduceMotion());
    // A running clock is left alone, because starting an active QTimer again restarts its interval
    // and frequent model changes could hold back the tick.
    if (animating && !m_clock.isActive())
        m_clock.start();
    else if (!animating)
        m_clock.stop();
    // Needed even when the clock has just stopped, so that the resting bars and their opacity get
    // painted.
    update();
}

void WaveformView::paintEvent(QPaintEvent *)
{
    const bool recording = m_model.phase() == DictationPhase::recording;
    const float level = recording ? m_model.level().read(systemUptimeSeconds()) : 0.0f;
    const QList<double> bars = heights(animationTime(), level);
    const double width = WaveformMath::rowWidth(m_bars);
    // Centres the row, since the widget's width is rounded up and may exceed it.
    const double left = (this->width() - width) / 2;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(WaveformMath::opacity(m_model.phase()));
    QList<RecorderShadows::Shadow> shadows{{whiteAt(0.55), 3, 0}};
    shadows.append(RecorderShadows::floatingHalo());
    RecorderShadows::paint(painter, rect(), shadows, [&](QPainter &p) {
        QPainterPath path;
        for (int i = 0; i < bars.size(); ++i) {
            const double h = bars[i];
            const QRectF bar(left + i * (m_bars.width + m_bars.gap), (height() - h) / 2,
                             m_bars.width, h);
            // A radius of half the width gives round ends; at the minimum height of 3 a bar 2 wide
            // is still a short pill.
            path.addRoundedRect(bar, m_bars.width / 2, m_bars.width / 2);
        }
        p.fillPath(path, Qt::white);
    });
}
