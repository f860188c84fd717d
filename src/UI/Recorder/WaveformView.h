#pragma once

#include "UI/Recorder/WaveformMath.h"

#include <QTimer>
#include <QWidget>

class RecorderModel;

// The recorder's bar waveform over the model's level and phase. Its
// display-rate clock runs only while the bars move. Main thread only.
class WaveformView : public QWidget
{
    Q_OBJECT
public:
    WaveformView(RecorderModel &model, WaveformMath::Bars bars, QWidget *parent = nullptr);

    // The heights drawn at `time` (seconds since 2001-01-01) for `level`.
    QList<double> heights(double time, float level) const;
    bool isTicking() const { return m_clock.isActive(); }
    const WaveformMath::Bars &bars() const { return m_bars; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
    WaveformMath::Moment moment(double time, float level) const;

    RecorderModel &m_model;
    WaveformMath::Bars m_bars;
    QTimer m_clock;
};
