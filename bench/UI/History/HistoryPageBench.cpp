// The history page and the dashboard over a real store of 10,000
// dictations spread over 400 days, offscreen at 1120 x 720: build to first
// painted rows, keystroke to painted result over 200 Polish queries, the
// limit raised to 10,000, frame times while scrolling through every row, and
// the dashboard's build to first paint. Plain program; prints one JSON object.
// Usage: bench_history_page [store folder]

#include "../../BenchLibrary.h"
#include "../../PageBench.h"

#include "App/Settings/AppSettings.h"
#include "Data/Database.h"
#include "Data/HistoryActions.h"
#include "Data/Store.h"
#include "Dictation/ToastPresenting.h"
#include "Enhancement/TextEnhancing.h"
#include "Output/TextDelivering.h"
#include "Support/Settings/UserDefaults.h"
#include "Text/DictionaryStore.h"
#include "Transcription/TranscriptionRouting.h"
#include "UI/Glass/GlassChrome.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Main/Dashboard/DashboardView.h"
#include "UI/Main/Dashboard/TrendChart.h"
#include "UI/Main/History/HistoryView.h"
#include "UI/Main/MainRouter.h"
#include "UI/Main/Tools/ToolSearchField.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class NoOutput final : public TextDelivering
{
public:
    QCoro::Task<OutputResult> deliver(QString, OutputSettings, PasteTarget) override
    {
        co_return OutputResult::pasted();
    }
    void copy(const QString &) override {}
};

class NoRouter final : public TranscriptionRouting
{
public:
    QCoro::Task<TranscriptionResult> transcribe(CapturedAudio, STTEngine, std::optional<QString>,
                                                QStringList, std::stop_token) override
    {
        co_return TranscriptionResult{};
    }
};

class NoEnhancer final : public TextEnhancing
{
public:
    QCoro::Task<EnhancementOutcome> enhance(QString, EnhancementJob) override
    {
        co_return EnhancementOutcome::enhanced(QString(), 0, QString());
    }
    // The bare co_return is what makes this a coroutine, so it returns a finished task rather than
    // lacking a return value.
    QCoro::Task<> prewarm() override { co_return; }
};

class NoToasts final : public ToastPresenting
{
public:
    void showInfo(const QString &) override {}
    void showErrorMessage(const QString &) override {}
    void showAction(const QString &, const QString &, std::optional<double>,
                    std::function<void()>) override
    {}
};

// Notes paints of any widget of one class.
class Paints : public QObject
{
public:
    explicit Paints(const char *className)
        : m_className(className)
    {}
    bool seen = false;

protected:
    // Installed on the application, this sees the events of all widgets, also of rows created
    // later. It runs before the widget handles its paint, but waitFor looks at the flag only after
    // event processing has returned. Returning false lets the event go on to the widget.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The name is matched against the meta-object, so subclasses count too.
        if (event->type() == QEvent::Paint && watched->inherits(m_className))
            seen = true;
        return false;
    }

private:
    // Only the pointer is kept, so the text must outlive the filter; the string literals passed
    // here do.
    const char *m_className;
};

double milliseconds(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// Tests the condition before each round of events, so one that already holds costs no event
// processing. The last test decides the result, even when the time has run out. The calls in main
// don't read that result: a wait that runs out shows up as a figure of about 20,000 ms.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    return done();
}

} // namespace

int main(int argc, char *argv[])
{
    PageBench::Application bench(argc, argv);
    const QTemporaryDir &home = bench.home();
    // A folder given on the command line keeps its store between runs; without one the store goes
    // into the temporary home. Settings and dictionary go into the temporary home either way.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : home.path();

    auto defaults = std::make_shared<UserDefaults>(
        UserDefaults::atPath(home.filePath(QStringLiteral("s.json"))));
    AppSettings settings(defaults);
    const QString storePath = folder + QStringLiteral("/Velmora.store");
    // Asked before the store is opened, so that the answer describes the file as this run found
    // it.
    const bool fresh = !QFile::exists(storePath);
    Database database(Store::openContainer(storePath));
    // A reused store that already holds 10,000 entries is left alone, which saves the filling on
    // later runs.
    if (fresh || database.count().result() < 10000)
        BenchLibrary::fillDictations(database, 10000, 400);
    StatsTicker stats;
    NoOutput output;
    NoRouter router;
    NoEnhancer enhancer;
    HistoryActions actions(
        {database, output, router, enhancer, [] { return QStringList(); },
         [&stats] { stats.setVersion(stats.version() + 1); },
         [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
         [](const QString &, const QString &) {}, home.path()});
    DictionaryStore dictionary(home.filePath(QStringLiteral("dictionary.json")), false);
    SelectedSection section;
    MainRouter mainRouter(section);
    NoToasts toasts;
    const PageContext context{settings, mainRouter, toasts, {}, {}, false};

    // Declared after the database, the settings and the services, so it is destroyed before them,
    // together with the dashboard that is still its child at the end.
    QWidget window;
    GlassEnvironment::install(&window);
    // Dressed as the main window is: the kit's scroll bars, not the platform style's.
    GlassChrome::apply(window);
    window.resize(1120, 720);
    window.show();
    QCoreApplication::processEvents();

    Paints rowPaints("HistoryRowSummary");
    // Set on the application because the rows to watch don't exist yet. The clock starts before
    // the view is constructed, so building it counts towards the first paint.
    bench.application().installEventFilter(&rowPaints);
    QElapsedTimer clock;
    clock.start();
    auto *view = new HistoryView(
        context, {database, actions, stats, dictionary, home.path(), nullptr, {}}, &window);
    view->setGeometry(window.rect());
    view->show();
    waitFor([&] { return rowPaints.seen; });
    const double firstPaint = milliseconds(clock);

    // Each keystroke: its load, then the next paint of a row or the empty state.
    std::vector<double> filters;
    QLineEdit *field = view->searchField()->field();
    int loads = 0;
    QObject::connect(view->list(), &HistoryList::loadFinished, [&loads] { ++loads; });
    // Types each word letter by letter: a four-letter word gives four queries, of one to four
    // letters. The inner limit stops at exactly 200 samples even in the middle of a word.
    for (std::size_t i = 0; filters.size() < 200; ++i) {
        const QString word = BenchLibrary::word(BenchLibrary::dictationWords, int(i));
        for (qsizetype length = 1; length <= word.size() && filters.size() < 200; ++length) {
            // The load count, the rows shown and the cleared paint flag are all taken before the
            // text changes, so nothing the change sets off can be missed, even if it happens
            // inside setText.
            const int before = loads;
            const QList<DictationRecord> shown = view->list()->rows();
            rowPaints.seen = false;
            clock.restart();
            field->setText(word.left(length));
            waitFor([&] { return loads > before; });
            // A result equal to what is shown changes nothing on screen: it is
            // there once loaded.
            if (!(view->list()->rows() == shown)) {
                // Paints at once instead of waiting for a scheduled update. An empty result has no
                // row to paint, so the empty list ends the wait as well.
                view->list()->viewport()->repaint();
                waitFor([&] { return rowPaints.seen || view->list()->rows().isEmpty(); });
            }
            filters.push_back(milliseconds(clock));
        }
    }
    field->clear();
    // Waits for the unfiltered list's 50 rows, so the next measurements don't start from the last
    // query's result.
    waitFor([&] { return view->list()->rows().size() == 50; });

    clock.restart();
    // The bare query, timed apart from the list, shows how much of the figure for 10,000 rows is
    // the store's share.
    const qsizetype fetched = database.history(QString(), 10000).result().size();
    const double fetch = milliseconds(clock);
    const int before = loads;
    clock.restart();
    // Sets the limit on the list directly, with an empty query and the current statistics version.
    view->list()->setLoadKey(QString(), 10000, stats.version());
    waitFor([&] { return loads > before; });
    // The rows on screen stay as they are: the load, the new panels' layout
    // and one paint.
    QCoreApplication::processEvents();
    view->list()->viewport()->repaint();
    const double showMore = milliseconds(clock);
    const qsizetype shown = view->list()->rows().size();

    // Lets work left over from the load run out, so that it isn't charged to the first scroll
    // frames.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    std::vector<double> frames;
    // The interface thread's own processor time a frame: on a shared machine
    // the wall time also holds the waits for a processor.
    std::vector<double> frameWork;
    QScrollBar *bar = view->list()->verticalScrollBar();
    // A third of the visible height a frame: 600 pixels give steps of 200. The lower bound of 1
    // keeps the loop moving if the height is under 3.
    const int step = std::max(1, view->list()->viewport()->height() / 3);
    // Ends at the bottom or after 2,000 frames, whichever comes first. The scroll bar clamps its
    // value to the maximum, so the last step lands exactly on the end.
    while (bar->value() < bar->maximum() && frames.size() < 2000) {
        clock.restart();
        const double workStart = PageBench::threadMilliseconds();
        bar->setValue(bar->value() + step);
        // A frame: what the move posted (layout of newly built panels), then the paint.
        QCoreApplication::processEvents();
        view->list()->viewport()->repaint();
        frames.push_back(milliseconds(clock));
        frameWork.push_back(PageBench::threadMilliseconds() - workStart);
    }
    // Takes the history page out of the window first, so its painting and loading don't count in
    // the dashboard's times.
    delete view;

    Paints chartPaints("TrendChart");
    bench.application().installEventFilter(&chartPaints);
    clock.restart();
    // The query is handed over as a function that captures the database by reference; the last
    // function supplies no value.
    auto *dashboard = new DashboardView(context,
                                        {[&database](int days, QDateTime now, Calendar calendar) {
                                             return database.dashboard(days, now, calendar);
                                         },
                                         stats, [] { return std::optional<double>(); }},
                                        &window);
    dashboard->setGeometry(window.rect());
    dashboard->show();
    bool dashboardLoaded = false;
    QObject::connect(dashboard, &DashboardView::loadFinished, [&] { dashboardLoaded = true; });
    // Ends at the first chart paint, whether or not the load has finished by then.
    waitFor([&] { return chartPaints.seen; });
    const double dashboardPaint = milliseconds(clock);
    waitFor([&] { return dashboardLoaded; });
    chartPaints.seen = false;
    dashboard->repaint();
    // The clock has not been restarted, so this figure includes the first paint: a chart painted
    // at 40 ms, a load done at 90 ms and a 5 ms repaint give 95 ms.
    const double dashboardLoadedPaint = milliseconds(clock);

    // The entry count is the number of rows the list held after the limit was raised, not the size
    // of the store. A fetch time of -1 means the query returned no rows.
    std::printf("{\n  \"entries\": %lld,\n  \"first_paint_ms\": %.2f,\n  \"filter_p95_ms\": %.2f,\n"
                "  \"filter_p50_ms\": %.2f,\n  \"show_more_10k_ms\": %.2f,\n"
                "  \"scroll_frame_p95_ms\": %.2f,\n  \"scroll_frame_max_ms\": %.2f,\n"
                "  \"scroll_frame_work_p95_ms\": %.2f,\n  \"scroll_frame_work_max_ms\": %.2f,\n"
                "  \"scroll_frames\": %zu,\n  \"dashboard_first_paint_ms\": %.2f,\n"
                "  \"dashboard_loaded_paint_ms\": %.2f,\n  \"store_fetch_10k_ms\": %.2f\n}\n",
                qlonglong(shown), firstPaint, PageBench::percentile(filters, 0.95),
                PageBench::percentile(filters, 0.5), showMore, PageBench::percentile(frames, 0.95),
                *std::max_element(frames.begin(), frames.end()),
                PageBench::percentile(frameWork, 0.95),
                *std::max_element(frameWork.begin(), frameWork.end()), frames.size(),
                dashboardPaint, dashboardLoadedPaint, fetched > 0 ? fetch : -1.0);
    return 0;
}
