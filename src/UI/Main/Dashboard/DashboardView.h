#pragma once

#include "Data/Stats.h"
#include "UI/Main/MainGlassPage.h"
#include "UI/Main/PageContext.h"
#include "UI/PendingReads.h"

#include <QFuture>

#include <functional>
#include <memory>
#include <optional>

class ActivityPanel;
class AppSettings;
class GlassLabel;
class QHBoxLayout;
class QVBoxLayout;
class StatsTicker;
class ToolNoticePanel;
class TrendChart;
class TrendControls;

struct DashboardPageServices
{
    using Load =
        std::function<QFuture<DashboardSnapshot>(int days, QDateTime now, Calendar calendar)>;
    Load load;
    StatsTicker &stats;
    // Corrected words per 100 delivered over the last 14 days, when known.
    std::function<std::optional<double>()> correctionRate;
};

// The saved time, its figures and the subtitle.
class SavedTimeHero : public QWidget
{
    Q_OBJECT

public:
    explicit SavedTimeHero(QWidget *parent = nullptr);
    // Without a snapshot (none could be read, or the store is a temporary
    // one) every figure of the store shows as missing, never as a new
    // user's zero; `storeTemporary` says which.
    void show(const DashboardSnapshot *snapshot, std::optional<double> correctionRate,
              bool storeTemporary = false);

    // Caption and value of each figure, in order.
    QList<std::pair<QString, QString>> figures() const { return m_figures; }
    // The big number and unit, or the sentence.
    QStringList headline() const;

private:
    QVBoxLayout *m_column;
    QList<std::pair<QString, QString>> m_figures;
    QList<GlassLabel *> m_headline;
    QWidget *m_body = nullptr;
};

// The dashboard: the saved time beside the activity of five weeks, the
// trend with its controls, and what a failed load leaves the user to do.
class DashboardView : public MainGlassPage
{
    Q_OBJECT

public:
    DashboardView(const PageContext &context, DashboardPageServices services,
                  QWidget *parent = nullptr);

    // Grouped in the interface's locale ("12 345", "1234", "12,345").
    static QString integer(qint64 value);
    // "0 s", "40 s", "59 min", "1 godz.", "1 godz. 30 min".
    static QString recordedTime(double seconds);
    // Words per minute rounded half away from zero, or "-".
    static QString wordsPerMinute(std::optional<double> wpm);

    const DashboardSnapshot &snapshot() const { return m_snapshot; }
    bool loadFailed() const { return m_loadFailed; }
    int loadsStarted() const { return m_loadsStarted; }
    SavedTimeHero *hero() const { return m_hero; }
    ActivityPanel *activity() const { return m_activity; }
    TrendChart *chart() const { return m_chart; }
    TrendControls *controls() const { return m_controls; }
    ToolNoticePanel *failureNotice() const { return m_error; }
    // No load has given figures yet.
    // A temporary store's figures are not the library's.
    bool figuresMissing() const { return m_storeTemporary || (m_loadFailed && !m_hasSnapshot); }
    QString trendBadgeText() const { return m_badgeText; }

    static constexpr int chartHeight = 170;
    // How far the chart gives way before the page scrolls.
    static constexpr int leastChartHeight = 120;
    // How far it grows into a taller window: past that the bars stand far
    // from their labels and say no more.
    static constexpr int tallestChartHeight = 420;

Q_SIGNALS:
    void loadFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // A page a few points taller than its view shortens the chart instead of
    // showing a scroll bar with next to nothing to scroll; a taller view
    // lets it grow, so the page ends at the view's bottom, not above a band.
    void fitChart();
    void reloadIfKeyChanged();
    void reload(int days);
    void showSnapshot();
    void showTrend();

    AppSettings &m_settings;
    DashboardPageServices m_services;
    std::optional<std::pair<int, int>> m_key;
    quint64 m_generation = 0;
    PendingReads *m_reads = new PendingReads(this);
    int m_loadsStarted = 0;
    DashboardSnapshot m_snapshot = DashboardSnapshot::empty();
    bool m_loadFailed = false;
    bool m_hasSnapshot = false;
    QString m_badgeText;

    SavedTimeHero *m_hero;
    ActivityPanel *m_activity;
    QWidget *m_trendHeader;
    TrendControls *m_controls;
    TrendChart *m_chart;
    QWidget *m_top;
    QWidget *m_trend;
    ToolNoticePanel *m_error;
    const bool m_storeTemporary;
};
