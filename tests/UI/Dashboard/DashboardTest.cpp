/*
 * Checks the dashboard from its number formats up to the whole page. The first tests call static
 * helpers and single widgets with hand-made day buckets. The page tests then run a DashboardView
 * whose load function is a lambda in the fixture: it notes the range asked for and answers at once
 * with a prepared snapshot or an exception. A test changes the fixture's fields, triggers a load
 * by a new counter version, a range or a click, lets the events run with settle(), and reads the
 * widgets.
 */
#include "../../Data/DatabaseFixture.h"

#include "App/Base/AppPaths.h"
#include "App/Base/AppTranslations.h"
#include "App/Settings/AppSettings.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSegmentedPicker.h"
#include "UI/Main/Dashboard/ActivityPanel.h"
#include "UI/Main/Dashboard/DashboardView.h"
#include "UI/Main/Dashboard/TrendChart.h"
#include "UI/Main/Dashboard/TrendControls.h"
#include "UI/Main/MainRouter.h"
#include "UI/Main/Tools/ToolNoticePanel.h"

#include <QCoreApplication>
#include <QPromise>
#include <QScrollBar>
#include <QTranslator>

#include "support/SilentToasts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The bucket takes its fields as date, words, minutes, sessions, while the parameters put sessions
// before minutes: day(2, 30, 2, 90) is 3 March with 30 words, 90 minutes and 2 sessions. The same
// n gives the same midnight, so day(n, 0).date can serve to name a day.
DayBucket day(int n, int words, int sessions = 1, double minutes = 0)
{
    return {QDateTime(QDate(2026, 3, 1).addDays(n), QTime(0, 0)), words, minutes, sessions};
}

TEST(DashboardFormats, RecordedTimeIntegersAndWordsPerMinute)
{
    // Seconds are rounded to whole ones first and the smaller units then cut off: 59.5 becomes 60
    // and reads as a minute, while 3599 stays at 59 minutes. 3659 is an hour and 59 seconds, so no
    // minutes part appears until 3660.
    const std::vector<std::pair<double, const char *>> recorded{{0.4, "0 s"},
                                                                {0.5, "1 s"},
                                                                {40, "40 s"},
                                                                {59.5, "1 min"},
                                                                {3599, "59 min"},
                                                                {3659, "1 godz."},
                                                                {3660, "1 godz. 1 min"},
                                                                {5400, "1 godz. 30 min"}};
    for (const auto &[seconds, text] : recorded)
        EXPECT_EQ(DashboardView::recordedTime(seconds), QString::fromUtf8(text)) << seconds;
    // The groups are parted by no-break spaces, so a comparison with ordinary spaces would fail.
    EXPECT_EQ(DashboardView::integer(1234567), QStringLiteral("1\u00a0234\u00a0567"));
    EXPECT_EQ(DashboardView::integer(7), QStringLiteral("7"));
    // Polish groups from five digits on.
    EXPECT_EQ(DashboardView::integer(1234), QStringLiteral("1234"));
    EXPECT_EQ(DashboardView::integer(12345), QStringLiteral("12\u00a0345"));
    EXPECT_EQ(DashboardView::integer(-1234567), QStringLiteral("-1\u00a0234\u00a0567"));
    // A half is rounded up, not to the nearest even number, which would give 142.
    EXPECT_EQ(DashboardView::wordsPerMinute(142.5), QStringLiteral("143"));
    EXPECT_EQ(DashboardView::wordsPerMinute(142.49), QStringLiteral("142"));
    EXPECT_EQ(DashboardView::wordsPerMinute(std::nullopt), QStringLiteral("-"));
}

TEST(DashboardFormats, SavedTimeFormsAndTheCorrectionRate)
{
    SavedTimeHero hero;
    struct Case
    {
        double seconds;
        QStringList headline;
    };
    // Below a minute the headline is one string; from 60 seconds on it is split into number and
    // unit. Hours are cut, not rounded: 7199 seconds is one second short of two hours and still
    // shows 1.
    for (const Case &c : std::vector<Case>{
             {0, {QStringLiteral("Zacznij dyktować, aby zobaczyć zaoszczędzony czas")}},
             {59, {QStringLiteral("59 sekund")}},
             {60, {QStringLiteral("1"), QStringLiteral("min")}},
             {7199, {QStringLiteral("1"), QStringLiteral("godz.")}},
         }) {
        DashboardSnapshot snapshot;
        snapshot.timeSavedSeconds = c.seconds;
        hero.show(&snapshot, std::nullopt);
        EXPECT_EQ(hero.headline(), c.headline) << c.seconds;
    }
    DashboardSnapshot empty;
    hero.show(&empty, std::nullopt);
    using Figure = std::pair<QString, QString>;
    // Without a correction rate there are three figures, and the missing words per minute show as
    // a dash while the true counts show as 0.
    EXPECT_EQ(hero.figures(), (QList<Figure>{{QStringLiteral("Dni z rzędu"), QStringLiteral("0")},
                                             {QStringLiteral("Słowa dziś"), QStringLiteral("0")},
                                             {QStringLiteral("Słowa/min"), QStringLiteral("-")}}));
    DashboardSnapshot busy;
    busy.activity = {day(0, 10), day(1, 1234)};
    busy.wpm = 142.5;
    hero.show(&busy, 2.25);
    ASSERT_EQ(hero.figures().size(), 4);
    // The words of the later day alone, not the sum of both days, which would be 1244.
    EXPECT_EQ(hero.figures()[1].second, QStringLiteral("1234"));
    EXPECT_EQ(hero.figures()[2].second, QStringLiteral("143"));
    // 2.25 is rounded up to one decimal and written with the Polish comma.
    EXPECT_EQ(hero.figures()[3],
              Figure(QStringLiteral("Poprawki/100 słów"), QStringLiteral("2,3")));
    hero.show(&busy, 0.0);
    // A rate of zero is a value and keeps its place; the fourth figure goes away for std::nullopt.
    EXPECT_EQ(hero.figures()[3].second, QStringLiteral("0,0"));

    // The English units of the big figure.
    const auto catalogue = AppTranslations::catalogue(QStringLiteral("en"));
    ASSERT_TRUE(catalogue);
    // The hero was built under the Polish texts, so this also shows that show() builds its
    // headline anew in the language now installed.
    QCoreApplication::installTranslator(catalogue.get());
    for (const Case &c : std::vector<Case>{{60, {QStringLiteral("1"), QStringLiteral("min")}},
                                           {7199, {QStringLiteral("1"), QStringLiteral("h")}}}) {
        DashboardSnapshot snapshot;
        snapshot.timeSavedSeconds = c.seconds;
        hero.show(&snapshot, std::nullopt);
        EXPECT_EQ(hero.headline(), c.headline) << c.seconds;
    }
    // The translator is installed for the whole application, so left in place it would turn the
    // texts of later tests English. The checks in the loop are EXPECTs, which do not leave the
    // test before this line.
    QCoreApplication::removeTranslator(catalogue.get());
}

TEST(ActivityMap, FillsBadgeAndHover)
{
    struct Case
    {
        int words;
        double intensity;
        QColor color;
    };
    // Up to a quarter the fill is white, at a half it is fog, and from 0.7 it is glacier, whose
    // opacity goes from 0.83 there to 0.95 at full intensity.
    for (const Case &c : std::vector<Case>{
             {0, 0, whiteAt(0.07)},
             {25, 0.25, whiteAt(0.27)},
             {50, 0.5, withOpacity(PevrinColor::fog, 0.70)},
             {100, 1, withOpacity(PevrinColor::glacier, 0.95)},
             {70, 0.7, withOpacity(PevrinColor::glacier, 0.83)},
         }) {
        const QColor fill = ActivityCell::fill(c.words, c.intensity);
        // rgb() ignores the alpha channel, so the opacity is compared on its own, with a tolerance
        // for its rounding.
        EXPECT_EQ(fill.rgb(), c.color.rgb()) << c.words;
        EXPECT_NEAR(fill.alphaF(), c.color.alphaF(), 0.005) << c.words;
    }
    // The result is at least 1 even without days or words, which keeps a division by it defined.
    EXPECT_EQ(ActivityPanel::maxWords({}), 1);
    EXPECT_EQ(ActivityPanel::maxWords({day(0, 1), day(1, 1)}), 1);
    EXPECT_EQ(ActivityPanel::maxWords({day(0, 40), day(1, 400)}), 400);
    // Sessions, not words, make a day active.
    EXPECT_EQ(ActivityPanel::activeDays({day(0, 0, 1), day(1, 5, 0), day(2, 3, 2)}), 2);
    EXPECT_EQ(ActivityPanel::weekdaySymbols(QLocale(QLocale::Polish), Qt::Monday),
              (QStringList{"Pn", "Wt", "Śr", "Cz", "Pt", "So", "Nd"}));
    // The first weekday comes from the argument, not from the locale: an American week would
    // otherwise start on Sunday.
    EXPECT_EQ(
        ActivityPanel::weekdaySymbols(QLocale(QLocale::English, QLocale::UnitedStates), Qt::Monday),
        (QStringList{"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"}));

    ActivityPanel panel;
    panel.setDays({});
    EXPECT_EQ(panel.badge()->title(), QStringLiteral("0 z 0 dni"));
    panel.setDays({day(0, 10), day(1, 0, 0), day(2, 30, 2, 90)});
    EXPECT_EQ(panel.badge()->title(), QStringLiteral("2 z 3 dni"));
    // Kept from before the hover, to check that leaving the last tile brings the same texts back.
    const QStringList hint = panel.detail()->texts();
    // The next tile's enter comes before the previous one's leave.
    panel.enter(day(0, 0).date);
    panel.enter(day(2, 0).date);
    // This late leave names a day that is no longer hovered, so it must not clear the hover that
    // has moved on to day 2.
    panel.leave(day(0, 0).date);
    EXPECT_EQ(panel.hovered(), day(2, 0).date);
    EXPECT_TRUE(panel.cells()[2]->isHovered());
    EXPECT_FALSE(panel.cells()[0]->isHovered());
    const QStringList shown = panel.detail()->texts();
    ASSERT_EQ(shown.size(), 7);
    // The first text is skipped; the rest are pairs of caption and value. The bucket's 90 minutes
    // are formatted as 5400 seconds of recording.
    EXPECT_EQ(shown.mid(1),
              (QStringList{"Słowa", "30", "Sesje", "2", "Nagrania", "1 godz. 30 min"}));
    panel.leave(day(2, 0).date);
    EXPECT_EQ(panel.detail()->texts(), hint);
}

TEST(TrendChart, ScaleLabelsAndSeries)
{
    // The top lies 15 percent above the largest value, here 100 * 1.15. Without data, or with
    // zeros alone, it falls back to 1, so the scale never has zero height.
    EXPECT_DOUBLE_EQ(TrendChart::yMax({10, 100, 40}), 115);
    EXPECT_DOUBLE_EQ(TrendChart::yMax({}), 1);
    EXPECT_DOUBLE_EQ(TrendChart::yMax({0, 0}), 1);
    // The pairs sit on both sides of each step: every day is labelled up to 7 days, every second
    // one up to 14, and every fifth one at 15 and 30.
    for (const auto &[range, stride] :
         std::vector<std::pair<int, int>>{{7, 1}, {8, 2}, {14, 2}, {15, 5}, {30, 5}})
        EXPECT_EQ(TrendChart::labelStride(range), stride) << range;
    // The exact ticks are left open; what must hold is two to four of them, starting at 0 and not
    // passing the top.
    for (double top : {1.0, 115.0, 3450.0}) {
        const QList<double> ticks = TrendChart::ticks(top);
        EXPECT_GE(ticks.size(), 2) << top;
        EXPECT_LE(ticks.size(), 4) << top;
        EXPECT_EQ(ticks.first(), 0);
        EXPECT_LE(ticks.last(), top);
    }
    const QList<DayBucket> buckets{day(0, 10, 1, 0.5), day(1, 0, 0), day(2, 30, 3, 2.25)};
    EXPECT_EQ(TrendChart::series(buckets, TrendMode::daily, TrendMetric::minutes),
              (QList<double>{0.5, 0, 2.25}));
    // A running sum: 10, then 10 + 0, then 10 + 30. The day without words repeats the total
    // instead of dropping to zero.
    EXPECT_EQ(TrendChart::series(buckets, TrendMode::cumulative, TrendMetric::words),
              (QList<double>{10, 10, 40}));
    // The sessions 1, 0 and 3 add up to 1, 1 and 4, so the scale is built on the last sum and not
    // on the largest day.
    EXPECT_DOUBLE_EQ(
        TrendChart::yMax(TrendChart::series(buckets, TrendMode::cumulative, TrendMetric::sessions)),
        4 * 1.15);
    // The curve passes through every point.
    const QList<QPointF> points{{0, 10}, {10, 30}, {20, 5}, {30, 5}};
    const QPainterPath path = TrendChart::spline(points);
    // QPainterPath stores one element for the starting point and three for each cubic curve; four
    // points need three curves, which makes 10.
    EXPECT_EQ(path.elementCount(), 1 + 3 * 3);
    EXPECT_EQ(path.currentPosition(), points.last());

    TrendChart chart;
    chart.setData({}, TrendMode::cumulative, TrendMetric::minutes, 30);
    EXPECT_EQ(chart.accessibilityLabel(), QStringLiteral("Wykres: Minuty, Łącznie, 30 dni"));
}

// The dashboard over a load the test answers.
class DashboardPageTest : public ::testing::Test
{
protected:
    // Builds the page from the fixture's current fields and waits for its first load, so what that
    // load should answer has to be set before the call.
    DashboardView &open()
    {
        view = std::make_unique<DashboardView>(
            PageContext{settings,
                        mainRouter,
                        toasts,
                        [this](const QUrl &url) { opened.append(url); },
                        {},
                        false,
                        storeTemporary},
            DashboardPageServices{[this](int days, QDateTime, Calendar calendar) {
                                      requested.append(days);
                                      EXPECT_EQ(calendar.firstWeekday, Qt::Monday);
                                      // The promise is finished before its future is returned, so
                                      // no thread or timer is involved and a load is over once the
                                      // events have run.
                                      QPromise<DashboardSnapshot> promise;
                                      promise.start();
                                      if (failing) {
                                          promise.setException(std::make_exception_ptr(
                                              std::runtime_error("no store")));
                                      } else {
                                          promise.addResult(answer);
                                      }
                                      promise.finish();
                                      return promise.future();
                                  },
                                  stats, [this] { return correctionRate; }});
        settle();
        return *view;
    }
    // One event may post another, so a single pass could stop before the answer has reached the
    // widgets.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Members are built in the order they are declared: the settings file's path needs this
    // folder, and the settings need the store opened on it.
    TestSupport::ScratchDir scratch;
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(UserDefaults::atPath(scratch.file("settings.json")));
    AppSettings settings{defaults};
    SelectedSection section;
    MainRouter mainRouter{section};
    SilentToasts toasts;
    StatsTicker stats;
    // The answer and the switch below are read when a load runs, so a change takes effect with the
    // next load and not before.
    DashboardSnapshot answer;
    bool failing = false;
    // Handed to the page in open(), so it has to be set before that call.
    bool storeTemporary = false;
    std::optional<double> correctionRate;
    QList<int> requested;
    QList<QUrl> opened;
    // Declared last and therefore destroyed first, while the settings, router, toasts and counter
    // it was given still exist.
    std::unique_ptr<DashboardView> view;
};

// The texts of a notice: its title and message, then its buttons'.
QStringList texts(const QWidget *notice)
{
    QStringList all;
    for (const GlassLabel *label : notice->findChildren<GlassLabel *>())
        all.append(label->text());
    return all;
}

// Finds a button at any depth by its exact title and gives nullptr when there is none, so callers
// assert the result before they click.
GlassButton *button(const QWidget *notice, const QString &title)
{
    for (GlassButton *button : notice->findChildren<GlassButton *>())
        if (button->text() == title)
            return button;
    return nullptr;
}

TEST_F(DashboardPageTest, OnlyTheRangeAndTheCounterReload)
{
    answer.days = {day(0, 10), day(1, 20)};
    open();
    // 14 days is the range of fresh settings, and the picker marks its second segment for it.
    EXPECT_EQ(requested, QList<int>{14});
    EXPECT_EQ(view->controls()->rangePicker()->selectedIndex(), 1);
    EXPECT_EQ(view->controls()->modePicker()->selectedIndex(), 0);
    EXPECT_EQ(view->controls()->metricPicker()->selectedIndex(), 0);
    // Mode and metric redraw the buckets already loaded: the badge changes while the number of
    // requests stays at 1.
    settings.setDashboardMode(TrendMode::cumulative);
    settings.setDashboardMetric(TrendMetric::sessions);
    settle();
    EXPECT_EQ(requested.size(), 1);
    EXPECT_EQ(view->trendBadgeText(),
              Stats::summaryText(answer.days, TrendMetric::sessions, TrendMode::cumulative));
    // The same range written again loads nothing.
    Q_EMIT view->controls()->rangePicker()->selectionWritten(14);
    settle();
    EXPECT_EQ(requested.size(), 1);
    Q_EMIT view->controls()->rangePicker()->selectionWritten(30);
    settle();
    EXPECT_EQ(requested, (QList<int>{14, 30}));
    EXPECT_EQ(settings.dashboardRange(), 30);
    // A new counter version reloads with the range in force, so 30 is asked for a second time.
    stats.setVersion(stats.version() + 1);
    settle();
    EXPECT_EQ(requested, (QList<int>{14, 30, 30}));

    // A range stored elsewhere marks no segment but is what loads.
    settings.setDashboardRange(21);
    settle();
    EXPECT_EQ(requested.last(), 21);
    EXPECT_EQ(view->controls()->rangePicker()->selectedIndex(), -1);
}

TEST_F(DashboardPageTest, AFailedLoadKeepsTheFiguresAndShowsTheLine)
{
    answer.streakDays = 4;
    open();
    EXPECT_FALSE(view->loadFailed());
    EXPECT_EQ(view->hero()->figures()[0].second, QStringLiteral("4"));
    // The failure comes after a good load, which is what sets this test apart from a store that
    // never answered: the streak of 4 has to survive it.
    failing = true;
    stats.setVersion(stats.version() + 1);
    settle();
    EXPECT_TRUE(view->loadFailed());
    EXPECT_FALSE(view->failureNotice()->isHidden());
    EXPECT_TRUE(
        texts(view->failureNotice()).contains(QStringLiteral("Nie udało się wczytać statystyk.")));
    EXPECT_FALSE(view->figuresMissing()) << "the last figures read are still true";
    EXPECT_EQ(view->hero()->figures()[0].second, QStringLiteral("4"));
    failing = false;
    stats.setVersion(stats.version() + 1);
    settle();
    EXPECT_TRUE(view->failureNotice()->isHidden());
}

// A store that never answered: no figure of it is shown as a new user's
// zero, the activity and the trend stand aside, and the notice says what
// happened with a way to read again and to open the data folder.
TEST_F(DashboardPageTest, AStoreThatNeverLoadedShowsNoFiguresButWhatToDo)
{
    failing = true;
    // A rate is there although the store is not, so the hero has four figures; the fourth must
    // show a dash like the rest.
    correctionRate = 2.4;
    open();
    ASSERT_TRUE(view->loadFailed());
    EXPECT_TRUE(view->figuresMissing());
    const auto figures = view->hero()->figures();
    ASSERT_EQ(figures.size(), 4);
    // The rate read from the learning data shows as the figures beside it.
    for (const auto &[caption, value] : figures)
        EXPECT_EQ(value, QStringLiteral("-")) << caption.toStdString();
    EXPECT_EQ(figures[3].first, QStringLiteral("Poprawki/100 słów"));
    EXPECT_FALSE(view->hero()->headline().join(' ').contains(QLatin1Char('0')))
        << view->hero()->headline().join(' ').toStdString();
    EXPECT_TRUE(view->activity()->isHidden());
    // The chart may be hidden itself or through a parent; isVisibleTo() covers the second case
    // without the window being shown.
    EXPECT_TRUE(view->chart()->isHidden() || !view->chart()->isVisibleTo(view.get()));

    ToolNoticePanel *notice = view->failureNotice();
    EXPECT_FALSE(notice->isHidden());
    EXPECT_TRUE(texts(notice).contains(QStringLiteral("Nie udało się wczytać statystyk.")));
    GlassButton *folder = button(notice, QStringLiteral("Otwórz folder danych"));
    ASSERT_NE(folder, nullptr);
    folder->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(AppPaths::dataDirectory())});

    GlassButton *retry = button(notice, QStringLiteral("Spróbuj ponownie"));
    ASSERT_NE(retry, nullptr);
    // The answer is prepared before the click, since the retry runs the same load function and
    // takes whatever the fields hold then.
    answer.streakDays = 3;
    failing = false;
    // Counted right before the click, so the check below proves that one press causes exactly one
    // load.
    const qsizetype loads = requested.size();
    retry->click();
    settle();
    EXPECT_EQ(requested.size(), loads + 1);
    EXPECT_FALSE(view->loadFailed());
    EXPECT_FALSE(view->figuresMissing());
    EXPECT_EQ(view->hero()->figures()[0].second, QStringLiteral("3"));
    EXPECT_EQ(view->hero()->figures()[3].second, QStringLiteral("2,4")) << "read, it shows again";
    EXPECT_FALSE(view->activity()->isHidden());
    EXPECT_TRUE(notice->isHidden());
}

// A temporary store's figures are this session's, not the library's: they
// show as missing with the reason, never as a new user's first day, and no
// failed read is claimed.
TEST_F(DashboardPageTest, ATemporaryStoreShowsNoNewUsersFigures)
{
    // The load itself succeeds in this test; the figures are held back because of this flag alone,
    // and so the failure notice must stay hidden.
    storeTemporary = true;
    open();
    ASSERT_FALSE(view->loadFailed());
    EXPECT_TRUE(view->figuresMissing());
    const auto figures = view->hero()->figures();
    ASSERT_EQ(figures.size(), 3);
    for (const auto &[caption, value] : figures)
        EXPECT_EQ(value, QStringLiteral("-")) << caption.toStdString();
    const QString hero = view->hero()->accessibleName();
    EXPECT_FALSE(hero.contains(QStringLiteral("Zacznij dyktować"))) << hero.toStdString();
    const QStringList lines = texts(view->hero());
    EXPECT_TRUE(
        lines.contains(QStringLiteral("Biblioteka nie jest otwarta, więc statystyk nie ma.")))
        << lines.join(" | ").toStdString();
    EXPECT_FALSE(lines.join(' ').contains(QStringLiteral("Podyktowano")));
    EXPECT_TRUE(view->activity()->isHidden());
    EXPECT_TRUE(view->failureNotice()->isHidden()) << "nothing failed to read";
}

TEST_F(DashboardPageTest, TheCorrectionRateShowsOnlyWithAValue)
{
    open();
    EXPECT_EQ(view->hero()->figures().size(), 3);
    // The rate is read through a function, and the new value shows after the counter has moved on.
    correctionRate = 1.5;
    stats.setVersion(stats.version() + 1);
    settle();
    ASSERT_EQ(view->hero()->figures().size(), 4);
    EXPECT_EQ(view->hero()->figures()[3].second, QStringLiteral("1,5"));
}

// A page a few points taller than the window (three banners above it) fits
// by a shorter chart, with no scroll bar; a much taller one scrolls; a
// window taller than the page grows the chart to its bottom.
TEST_F(DashboardPageTest, TheChartGivesWayBeforeThePageScrolls)
{
    answer.days = {day(0, 10), day(1, 20)};
    open();
    constexpr int width = 1052;
    // Too low for the page on purpose, so the chart is squeezed to its least height; the
    // measurement below starts from that state. The width stays the same throughout, so text does
    // not wrap differently between cases.
    view->resize(width, 200);
    view->show();
    settle();
    QScrollBar *bar = view->verticalScrollBar();
    ASSERT_EQ(view->chart()->height(), DashboardView::leastChartHeight);
    // What the scroll area itself finds the page needs with the chart whole.
    const int whole = bar->maximum() + bar->pageStep() + DashboardView::chartHeight -
                      DashboardView::leastChartHeight;
    const struct
    {
        const char *name;
        int height;
        int chart;
        int scrolls;
    } cases[] = {
        {"room to spare: the chart takes it", whole + 40, DashboardView::chartHeight + 40, 0},
        {"far more room than the chart takes", whole + 2000, DashboardView::tallestChartHeight, 0},
        {"just room", whole, DashboardView::chartHeight, 0},
        {"12 short", whole - 12, DashboardView::chartHeight - 12, 0},
        {"more short than the chart gives", whole - 80, DashboardView::leastChartHeight, 30},
    };
    // A missing height is taken from the chart first and scrolled after that. The chart can give
    // 50, so a window 12 short still has no scroll bar, while one 80 short leaves 80 - 50 = 30 to
    // scroll. Spare height goes to the chart until its upper limit.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        view->resize(width, c.height);
        settle();
        EXPECT_EQ(view->chart()->height(), c.chart);
        EXPECT_EQ(bar->maximum(), c.scrolls);
        EXPECT_EQ(bar->isVisible(), c.scrolls > 0);
    }
}

} // namespace
