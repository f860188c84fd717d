/*
 * Builds the dashboard page and formats its figures as text. A load starts when the version of the
 * statistics or the chosen range changes; its outcome sets m_snapshot, m_loadFailed and
 * m_hasSnapshot, and showSnapshot() redraws the hero, the activity, the trend and the failure
 * notice from them. A change of mode or metric only redraws the trend from the snapshot already
 * held. fitChart() then gives the chart the height the window leaves, and does so again on each
 * resize.
 */
#include "UI/Main/Dashboard/DashboardView.h"

#include "Support/FutureResult.h"

#include "App/Base/AppLanguage.h"
#include "App/Settings/AppSettings.h"
#include "Data/Base/DataLog.h"
#include "Support/Clock/LocalTimeZone.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassPanel.h"
#include "UI/Glass/GlassSectionHeader.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/Dashboard/ActivityPanel.h"
#include "UI/Main/Dashboard/TrendChart.h"
#include "UI/Main/Dashboard/TrendControls.h"
#include "UI/Main/LoadFailureNotice.h"
#include "UI/Main/Tools/ToolNoticePanel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QFont face(const char *name, double size)
{
    return GlassFont::face(QString::fromLatin1(name), size);
}

} // namespace

// MARK: formats

QString DashboardView::integer(qint64 value)
{
    // Grouped by threes; Polish leaves four digits whole. Qt 6.4 applies that
    // minimum to every group ("1234 567"), so the groups are placed here.
    const QLocale locale = AppLocale::current();
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString digits = plain.toString(value < 0 ? -value : value);
    const int minimum = locale.language() == QLocale::Polish ? 5 : 4;
    if (digits.size() >= minimum) {
        // Goes from right to left, so an insertion does not move the places still to come: with a
        // comma, 1234567 becomes "1234,567" at 4 and "1,234,567" at 1.
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, locale.groupSeparator());
    }
    return value < 0 ? locale.negativeSign() + digits : digits;
}

QString DashboardView::recordedTime(double seconds)
{
    // NaN and infinity have no integer value, so they must leave before the cast below.
    if (!std::isfinite(seconds))
        return QStringLiteral("0 s");
    // Rounds once, up front, so the unit is chosen from whole seconds: 59.6 becomes 60 and reads
    // "1 min", not "60 s". Minutes are then cut down, so 3599 reads "59 min".
    const auto s = qint64(std::round(seconds));
    if (s < 1)
        return QStringLiteral("0 s");
    if (s < 60)
        return QStringLiteral("%1 s").arg(s);
    if (s < 3600)
        return QStringLiteral("%1 min").arg(s / 60);
    // Less than a minute over a whole hour drops the minutes: 3659 leaves 59 and reads "1 godz.".
    if (s % 3600 < 60)
        return tr("%1 godz.").arg(s / 3600);
    return tr("%1 godz. %2 min").arg(s / 3600).arg(s % 3600 / 60);
}

QString DashboardView::wordsPerMinute(std::optional<double> wpm)
{
    if (!wpm || !std::isfinite(*wpm))
        return QStringLiteral("-");
    return integer(qint64(std::round(*wpm)));
}

// MARK: hero

SavedTimeHero::SavedTimeHero(QWidget *parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QStringList SavedTimeHero::headline() const
{
    QStringList texts;
    for (GlassLabel *label : m_headline)
        texts.append(label->text());
    return texts;
}

// Replaces the whole content with a fresh m_body, as the headline has one label or two and the
// figures are three or four. The name hides QWidget::show() for calls made through SavedTimeHero.
void SavedTimeHero::show(const DashboardSnapshot *snapshot, std::optional<double> correctionRate,
                         bool storeTemporary)
{
    // The old body owns the labels inside it, so m_headline must be emptied with it; headline()
    // would otherwise read deleted labels. On the first call m_body is null and the delete does
    // nothing.
    delete m_body;
    m_headline.clear();
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto label = [this](const QString &text, const QFont &font, const QColor &color) {
        auto *made = new GlassLabel(text, font, color, m_body);
        made->setShadow(0.2, 4, 1);
        return made;
    };
    column->addWidget(
        label(tr("Zaoszczędzony czas"), face("Inter-Medium", 14), GlassColor::textSecondary));
    const auto parts = snapshot ? Stats::timeSavedParts(snapshot->timeSavedSeconds) : std::nullopt;
    if (parts) {
        column->addSpacing(2);
        auto *big = new QHBoxLayout;
        big->setSpacing(10);
        QFont number = GlassFont::tabularDigits(face("Manrope-ExtraBold", 96));
        number.setLetterSpacing(QFont::AbsoluteSpacing, -4);
        GlassLabel *figure = label(parts->number, number, GlassColor::textPrimary);
        figure->setMinimumScale(0.5);
        GlassLabel *unit = label(parts->unit, face("Manrope-Bold", 34), GlassColor::textSecondary);
        big->addWidget(figure, 0, Qt::AlignBaseline);
        big->addWidget(unit, 0, Qt::AlignBottom);
        big->addStretch(1);
        column->addLayout(big);
        m_headline = {figure, unit};
    } else {
        column->addSpacing(8);
        GlassLabel *sentence =
            label(snapshot ? Stats::timeSavedText(snapshot->timeSavedSeconds) : tr("Brak danych"),
                  face("Manrope-SemiBold", 22), GlassColor::textPrimary);
        sentence->setWrapping();
        column->addWidget(sentence);
        m_headline = {sentence};
    }
    column->addSpacing(8);
    const QString subtitle = snapshot ? Stats::heroSubtitle(snapshot->words, snapshot->sessions)
                             : storeTemporary
                                 ? tr("Biblioteka nie jest otwarta, więc statystyk nie ma.")
                                 : tr("Statystyki nie wczytały się.");
    column->addWidget(label(subtitle, face("Inter-Regular", 14), GlassColor::textSecondary));
    column->addSpacing(20);

    // The figure of a load that failed is missing, as an absent speed is.
    const QString missing = DashboardView::wordsPerMinute(std::nullopt);
    // The last activity day is read as today, the order ActivityPanel::setDays() relies on too; an
    // empty list counts as 0 words.
    m_figures = {
        {tr("Dni z rzędu"), snapshot ? DashboardView::integer(snapshot->streakDays) : missing},
        {tr("Słowa dziś"), snapshot ? DashboardView::integer(snapshot->activity.isEmpty()
                                                                 ? 0
                                                                 : snapshot->activity.last().words)
                                    : missing},
        {tr("Słowa/min"), snapshot ? DashboardView::wordsPerMinute(snapshot->wpm) : missing},
    };
    // Beside figures that did not load, a rate of its own would read as
    // one of them.
    if (correctionRate)
        m_figures.append(
            {tr("Poprawki/100 słów"), snapshot ? Stats::decimal(*correctionRate, 1, 1) : missing});
    auto *row = new QHBoxLayout;
    row->setSpacing(26);
    for (qsizetype i = 0; i < m_figures.size(); ++i) {
        auto *figure = new QWidget(m_body);
        auto *stack = new QVBoxLayout(figure);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(3);
        stack->addWidget(label(m_figures[i].second,
                               GlassFont::tabularDigits(face("Manrope-Bold", 22)),
                               GlassColor::textPrimary));
        GlassLabel *caption =
            label(m_figures[i].first, face("Inter-Regular", 12), GlassColor::textSecondary);
        // Narrow, a caption takes two lines rather than losing its end.
        caption->setWrapping(2);
        stack->addWidget(caption);
        // Index 3 is the correction rate, appended last and only when a rate is known. A figure
        // put before it would take over its tooltip.
        if (i == 3)
            figure->setToolTip(tr("Ile słów na 100 wklejonych poprawiasz ręcznie (ostatnie 14 "
                                  "dni). Im mniej, tym lepiej Velmora zna Twoje słowa."));
        row->addWidget(figure, 0, Qt::AlignTop);
    }
    row->addStretch(1);
    column->addLayout(row);
    m_column->addWidget(m_body);
    QStringList all = headline();
    for (const auto &[caption, value] : m_figures)
        all << value << caption;
    setAccessibleName(all.join(QLatin1Char(' ')));
}

// MARK: page

DashboardView::DashboardView(const PageContext &context, DashboardPageServices services,
                             QWidget *parent)
    : MainGlassPage(18, parent)
    , m_settings(context.settings)
    , m_services(std::move(services))
    , m_hero(new SavedTimeHero)
    , m_activity(new ActivityPanel)
    , m_trendHeader(new QWidget)
    , m_controls(new TrendControls(context.settings))
    , m_chart(new TrendChart)
    , m_top(new QWidget)
    , m_trend(nullptr)
    , m_error(LoadFailureNotice::make(
          tr("Nie udało się wczytać statystyk."), [this] { reload(m_settings.dashboardRange()); },
          LoadFailureNotice::dataFolderOpener(context.openUrl)))
    , m_storeTemporary(context.storeTemporary)
{
    QWidget *top = m_top;
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(22);
    // The two halves share the row equally, whatever their content asks.
    m_hero->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_activity->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_hero, 1, Qt::AlignVCenter);
    row->addWidget(m_activity, 1, Qt::AlignVCenter);
    addWidget(top);

    auto *trend = new GlassPanel({22, 28, std::nullopt, Qt::AlignLeft, 14});
    auto *header = new QVBoxLayout(m_trendHeader);
    header->setContentsMargins(0, 0, 0, 0);
    trend->addRow(m_trendHeader);
    trend->addRow(m_controls);
    // fitChart() reads minimumHeight() as the chart's present height, so it has to be fixed before
    // the first fit.
    m_chart->setFixedHeight(chartHeight);
    trend->addRow(m_chart);
    addWidget(trend);
    m_trend = trend;
    addWidget(m_error);
    m_error->hide();

    connect(&m_services.stats, &StatsTicker::versionChanged, this,
            &DashboardView::reloadIfKeyChanged);
    connect(&m_settings, &AppSettings::dashboardRangeChanged, this,
            &DashboardView::reloadIfKeyChanged);
    connect(&m_settings, &AppSettings::dashboardModeChanged, this, &DashboardView::showTrend);
    connect(&m_settings, &AppSettings::dashboardMetricChanged, this, &DashboardView::showTrend);
    // Draws the empty snapshot, so the page has content while the first load runs; m_key is still
    // empty, so the next call starts that load.
    showSnapshot();
    reloadIfKeyChanged();
}

void DashboardView::reloadIfKeyChanged()
{
    const std::pair key{m_services.stats.version(), m_settings.dashboardRange()};
    if (m_key == key)
        return;
    // The key is stored before the load ends, so a failed load is not repeated for the same
    // version and range. The retry in the notice calls reload() directly and so gets past this
    // check.
    m_key = key;
    reload(key.second);
}

void DashboardView::reload(int days)
{
    // Each load takes the next number, and its result is used only if no later load has begun. If
    // load 3 ends after load 4 has started, 3 != 4 and its figures are dropped without
    // loadFinished, so loadsStarted() can exceed the number of those signals.
    const quint64 generation = ++m_generation;
    ++m_loadsStarted;
    // Until the figures are shown, not just read.
    auto reading = std::make_shared<PendingReads::Token>(*m_reads);
    // The calendar starts its weeks on Monday like the headings in ActivityPanel, which places
    // days by index; change both together.
    FutureResult::onFinished(
        m_services.load(days, QDateTime::currentDateTime(), Calendar{localTimeZone(), Qt::Monday}),
        this,
        [this, generation, reading](std::optional<DashboardSnapshot> snapshot,
                                    const QString &error) {
            if (generation != m_generation)
                return;
            if (snapshot) {
                m_snapshot = std::move(*snapshot);
                m_loadFailed = false;
                m_hasSnapshot = true;
            } else {
                qCCritical(Log::data, "Dashboard load failed: %s", qUtf8Printable(error));
                // m_snapshot stays as it was, so figures from an earlier load remain on the page
                // with the notice shown as well. m_hasSnapshot is never taken back.
                m_loadFailed = true;
            }
            showSnapshot();
            Q_EMIT loadFinished();
        });
}

void DashboardView::showSnapshot()
{
    const bool missing = figuresMissing();
    // correctionRate may be an empty std::function, and calling one throws, hence the test.
    m_hero->show(missing ? nullptr : &m_snapshot,
                 m_services.correctionRate ? m_services.correctionRate() : std::nullopt,
                 m_storeTemporary);
    m_activity->setDays(m_snapshot.activity);
    // Empty weeks and a flat trend would say nothing was dictated.
    m_activity->setVisible(!missing);
    m_trend->setVisible(!missing);
    m_error->setVisible(m_loadFailed);
    // The fit comes last because it measures the page, which the visibility above and the new
    // trend header can change; it does nothing while the trend is hidden.
    showTrend();
    fitChart();
}

void DashboardView::resizeEvent(QResizeEvent *event)
{
    MainGlassPage::resizeEvent(event);
    fitChart();
}

void DashboardView::fitChart()
{
    const QWidget *content = widget();
    if (!content || m_trend->isHidden())
        return;
    // As the scroll area measures it: the least height, or more for the width.
    const int width = contentsRect().width();
    int needed = content->minimumSizeHint().height();
    if (content->hasHeightForWidth())
        needed = std::max(needed, content->heightForWidth(width));
    // How far the page would exceed the view with the chart at 170. If it needs 700 at that height
    // and the view has 680, over is 20 and the chart gets 150. The next fit finds 680 needed, and
    // 680 - 150 + 170 - 680 is 20 again, so the height settles. A view of 600 asks for 70, which
    // is raised to 120, and the page scrolls; one of 1200 asks for 670, held at 420.
    const int over = needed - m_chart->minimumHeight() + chartHeight - contentsRect().height();
    const int height = std::clamp(chartHeight - over, leastChartHeight, tallestChartHeight);
    if (m_chart->minimumHeight() == height)
        return;
    m_chart->setFixedHeight(height);
    // The panels around it measure it afresh at once, not at their next
    // layout: the next fit reads the page's height with this chart's.
    for (QWidget *holder = m_chart->parentWidget(); holder && holder != content;
         holder = holder->parentWidget())
        holder->updateGeometry();
}

void DashboardView::showTrend()
{
    const TrendMode mode = m_settings.dashboardMode();
    const TrendMetric metric = m_settings.dashboardMetric();
    m_chart->setData(m_snapshot.days, mode, metric, m_settings.dashboardRange());
    m_badgeText = Stats::summaryText(m_snapshot.days, metric, mode);
    QLayout *holder = m_trendHeader->layout();
    // Deleting a layout item leaves its widget alive, so the old header is deleted through the
    // item first.
    while (QLayoutItem *item = holder->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    holder->addWidget(new GlassSectionHeader(
        tr("Trend"), QStringLiteral("chart.bar.xaxis"),
        new GlassBadge(m_badgeText, std::nullopt, GlassBadge::Tone::neutral), m_trendHeader));
}
