/*
 * Declares a picker row that stores no choice itself: the values live in AppSettings, and
 * showSettings copies them into the pickers.
 */
#pragma once

#include <QWidget>

class AppSettings;
class GlassSegmentedPicker;

// The trend's range, mode and metric; each writes its setting.
class TrendControls : public QWidget
{
    Q_OBJECT

public:
    explicit TrendControls(AppSettings &settings, QWidget *parent = nullptr);

    GlassSegmentedPicker *rangePicker() const { return m_range; }
    GlassSegmentedPicker *modePicker() const { return m_mode; }
    GlassSegmentedPicker *metricPicker() const { return m_metric; }

private:
    void showSettings();

    // Held by reference, so the settings must outlive this widget.
    AppSettings &m_settings;
    GlassSegmentedPicker *m_range;
    GlassSegmentedPicker *m_mode;
    GlassSegmentedPicker *m_metric;
};
