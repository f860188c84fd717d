// The meetings page over a real store and search index of 10,000 meetings,
// offscreen at 1120 x 720: typing a search a key at a time (a key every
// 120 ms) and waiting for each result, the longest stall of the GUI thread
// while results come (a 1 ms heartbeat's largest gap) and the time from a
// key to its result. Plain program; prints one JSON object.
// Usage: bench_meetings_page [store folder]

#include "../../BenchLibrary.h"
#include "../../PageBench.h"

#include "App/Settings/AppSettings.h"
#include "Data/Database.h"
#include "Data/Store.h"
#include "Dictation/ToastPresenting.h"
#include "Meetings/Calendar/CalendarEventSource.h"
#include "Meetings/Calendar/MeetingCalendar.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Glass/GlassChrome.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Main/MainRouter.h"
#include "UI/Main/PageContext.h"
#include "UI/Main/Tools/ToolSearchField.h"
#include "UI/Meetings/MeetingsPageModel.h"
#include "UI/Meetings/MeetingsPageRecorder.h"
#include "UI/Meetings/MeetingsView.h"

#include <QBoxLayout>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Stands in for the recorder with one fixed state: idle, no error, no finished meeting. Start and
// stop complete at once and change nothing, so no recording activity reaches the page while keys
// are being timed.
class IdleRecorder final : public MeetingsPageRecorder
{
public:
    MeetingRecorder::Phase phase() const override { return MeetingRecorder::Phase::idle(); }
    bool isStarting() const override { return false; }
    std::optional<QString> lastError() const override { return std::nullopt; }
    bool needsSpeechModel() const override { return false; }
    std::optional<QUuid> lastFinishedMeetingID() const override { return std::nullopt; }
    qint64 processedCount() const override { return 0; }
    QCoro::Task<void> start(std::optional<CalendarEvent>) override { co_return; }
    QCoro::Task<void> stop() override { co_return; }
};

// A calendar source with no events. Access reads as not determined until asked for, and a request
// comes back denied, so nothing from the machine's real calendar gets into the page.
class NoCalendar final : public CalendarEventSource
{
public:
    CalendarAccess access() override { return CalendarAccess::notDetermined; }
    QCoro::Task<CalendarAccess> requestAccess() override { co_return CalendarAccess::denied; }
    QCoro::Task<QList<CalendarEvent>> events(QDateTime, QDateTime) override { co_return {}; }
    std::unique_ptr<CalendarChanges> changes() override
    {
        // Hands back a real object rather than null, so the caller has something to hold even
        // though this source reports no changes of its own.
        return std::make_unique<CalendarChanges>();
    }
};

// Drops every toast. The callback given to showAction is dropped too, so an offered action never
// runs.
class NoToasts final : public ToastPresenting
{
public:
    void showInfo(const QString &) override {}
    void showErrorMessage(const QString &) override {}
    void showAction(const QString &, const QString &, std::optional<double>,
                    std::function<void()>) override
    {}
};

} // namespace

int main(int argc, char *argv[])
{
    PageBench::Application bench(argc, argv);
    const QTemporaryDir &home = bench.home();
    // With an argument the library stays in that folder and is used again by later runs; without
    // one it is built in the temporary home and goes with it. The settings file goes to the
    // temporary home in both cases.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : home.path();
    auto defaults = std::make_shared<UserDefaults>(
        UserDefaults::atPath(home.filePath(QStringLiteral("s.json"))));
    AppSettings settings(defaults);
    settings.setMeetingsCalendarPromptDismissed(true);

    const QString storePath = folder + QStringLiteral("/Velmora.store");
    auto index = std::make_shared<MeetingSearchIndex>(std::nullopt, false);
    Database database(Store::openContainer(storePath), index);
    // Counts by fetching with an empty query, up to 20,000 rows. The limit has to stay above the
    // 10,000 wanted, or a full folder would look short and be filled again on every run.
    const auto stored = [&database] {
        return int(database.meetings(QString(), 20000).result().size());
    };
    // Tops the folder up instead of filling it anew: one holding 4,000 meetings gets 6,000 more,
    // and one holding 10,000 or more is left as it is.
    if (const int have = stored(); have < 10000)
        BenchLibrary::fillMeetings(database, 10000 - have);

    SelectedSection section;
    MainRouter router(section);
    NoToasts toasts;
    IdleRecorder recorder;
    // The last function stands for waiting and returns at once, so a delay the calendar asks for
    // through it takes no time.
    MeetingCalendar calendar(
        std::make_unique<NoCalendar>(), [] { return false; },
        [] { return QDateTime::currentDateTime(); },
        [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    const PageContext context{settings, router, toasts, {}, {}, false};

    // Declared after the database, settings, recorder and calendar on purpose: locals are
    // destroyed in reverse order, so the window and the view inside it go first, while what the
    // view was given still exists.
    QWidget window;
    GlassEnvironment::install(&window);
    // Dressed as the main window is: the kit's scroll bars, not the platform style's.
    GlassChrome::apply(window);
    window.resize(1120, 720);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new MeetingsView(
        context, {MeetingsPageModel::Sources{database,
                                             *index,
                                             recorder,
                                             {},
                                             {},
                                             {},
                                             [](QUuid) -> QCoro::Task<bool> { co_return true; },
                                             false},
                  settings,
                  calendar,
                  {},
                  {},
                  {},
                  {},
                  {},
                  {},
                  {},
                  std::nullopt,
                  std::nullopt,
                  false,
                  false});
    // The layout makes the view a child of the window, which then owns and deletes it; nothing
    // here deletes it by hand.
    layout->addWidget(view);
    window.show();
    QElapsedTimer clock;
    clock.start();
    // The first load is waited for here, before any key is timed, so its cost stays out of the
    // figures. After 60 seconds the run goes on even if the page has not loaded.
    while (!view->model().isLoaded() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    // The heartbeat: the largest gap between its ticks is the longest stall.
    QElapsedTimer beat;
    double longest = 0;
    std::vector<double> stalls;
    QTimer heart;
    heart.setTimerType(Qt::PreciseTimer);
    heart.setInterval(1);
    // Runs on the GUI thread, so a tick can only come when that thread is back in its event loop.
    // If a result keeps the thread busy for 30 ms, the next tick finds about 30 ms on the beat
    // clock and longest rises to that. An idle thread still shows about 1 ms, the timer's own
    // interval.
    QObject::connect(&heart, &QTimer::timeout, [&] {
        longest = std::max(longest, double(beat.nsecsElapsed()) / 1e6);
        beat.restart();
    });
    std::vector<double> results;
    QLineEdit *field = view->searchField()->field();
    for (const char *word : BenchLibrary::meetingWords) {
        const QString text = QString::fromUtf8(word);
        // Types the word as growing prefixes: a word "plan" would give "p", "pl", "pla" and
        // "plan", four keys and four samples.
        for (qsizetype length = 1; length <= text.size(); ++length) {
            clock.restart();
            longest = 0;
            // The beat clock and the timer start before the text is set, so work done inside
            // setText itself counts as part of the first gap. Started afterwards, they would miss
            // a stall in the field's own handlers.
            beat.start();
            heart.start();
            field->setText(text.left(length));
            // The next key comes 120 ms later or once the result is in.
            while ((view->model().isLoading() || clock.elapsed() < 120) && clock.elapsed() < 20000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            results.push_back(double(clock.nsecsElapsed()) / 1e6);
            heart.stop();
            stalls.push_back(longest);
        }
        // Emptying the field may load the list again. That is waited for with the heartbeat
        // stopped, so it enters no figure and the next word starts from a settled page.
        field->clear();
        while (view->model().isLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // The meetings are counted again for the report, so a reused folder with 12,000 shows 12,000,
    // up to the 20,000 limit of the count. The maximum is read through an iterator and needs at
    // least one key to have been typed.
    std::printf("{\n  \"meetings\": %lld,\n  \"keys\": %zu,\n  \"stall_max_ms\": %.2f,\n"
                "  \"stall_p95_ms\": %.2f,\n  \"key_to_result_p50_ms\": %.2f,\n"
                "  \"key_to_result_p95_ms\": %.2f\n}\n",
                qlonglong(stored()), stalls.size(), *std::max_element(stalls.begin(), stalls.end()),
                PageBench::percentile(stalls, 0.95), PageBench::percentile(results, 0.5),
                PageBench::percentile(results, 0.95));
    return 0;
}
