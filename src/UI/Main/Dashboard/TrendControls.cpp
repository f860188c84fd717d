/*
 * Builds a row of three pickers and keeps them in step with the settings in both directions. A
 * pick is written to AppSettings, whose change signals lead back to showSettings, which sets all
 * three pickers from the stored values. A change made elsewhere therefore shows up here by the
 * same route.
 */
#include "UI/Main/Dashboard/TrendControls.h"

#include "App/Settings/AppSettings.h"
#include "Data/Stats.h"
#include "UI/Glass/GlassSegmentedPicker.h"

#include <QCoreApplication>
#include <QHBoxLayout>

namespace {

// For the free helpers below, which are outside the class; it uses the class's own translation
// context.
QString tr(const char *text)
{
    return QCoreApplication::translate("TrendControls", text);
}

QList<GlassSegment> rangeSegments()
{
    QList<GlassSegment> segments;
    for (int days : DashboardSnapshot::rangeOptions)
        segments.append({days, tr("%1 d").arg(days), std::nullopt});
    return segments;
}

// Each segment is identified by the enum's raw string, the same form that showSettings selects by
// and that the handlers turn back into an enum.
template<typename Enum>
QList<GlassSegment> segments()
{
    QList<GlassSegment> list;
    for (const auto &[value, raw] : RawValues<Enum>::table)
        list.append({QString::fromLatin1(raw), displayName(value), std::nullopt});
    return list;
}

} // namespace

TrendControls::TrendControls(AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_range(new GlassSegmentedPicker(rangeSegments(), settings.dashboardRange(), false, this))
    , m_mode(new GlassSegmentedPicker(segments<TrendMode>(), {}, false, this))
    , m_metric(new GlassSegmentedPicker(segments<TrendMetric>(), {}, false, this))
{
    m_range->setAccessibleName(tr("Zakres"));
    m_mode->setAccessibleName(tr("Tryb"));
    m_metric->setAccessibleName(tr("Miara"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_range);
    row->addWidget(m_mode);
    row->addStretch(1);
    // The stretch can shrink to nothing, so this fixed space keeps the metric picker apart from
    // the other two.
    row->addSpacing(10);
    row->addWidget(m_metric);
    // The mode and metric pickers were created without a selection and get it here. No handler is
    // connected yet, so this first fill cannot write to the settings.
    showSettings();
    connect(m_range, &GlassSegmentedPicker::selectionWritten, this,
            [this](const QVariant &value) { m_settings.setDashboardRange(value.toInt()); });
    connect(m_mode, &GlassSegmentedPicker::selectionWritten, this, [this](const QVariant &value) {
        // A string that matches no enum value falls back to daily, and in the metric handler below
        // to words.
        m_settings.setDashboardMode(
            fromRawValue<TrendMode>(value.toString()).value_or(TrendMode::daily));
    });
    connect(m_metric, &GlassSegmentedPicker::selectionWritten, this, [this](const QVariant &value) {
        m_settings.setDashboardMetric(
            fromRawValue<TrendMetric>(value.toString()).value_or(TrendMetric::words));
    });
    connect(&settings, &AppSettings::dashboardRangeChanged, this, &TrendControls::showSettings);
    connect(&settings, &AppSettings::dashboardModeChanged, this, &TrendControls::showSettings);
    connect(&settings, &AppSettings::dashboardMetricChanged, this, &TrendControls::showSettings);
}

void TrendControls::showSettings()
{
    m_range->setSelection(m_settings.dashboardRange());
    m_mode->setSelection(rawValue(m_settings.dashboardMode()));
    m_metric->setSelection(rawValue(m_settings.dashboardMetric()));
}
