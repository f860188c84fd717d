// Switching the main window's eight pages over a library of 10,000
// dictations, 1,000 meetings and 500 notes at 1120 x 720: the time from the switch to the new
// page's first paint, p50 and p95 over every switch and per page. Plain program; prints one line
// per figure. Usage: bench_MainPageSwitch [rounds]

#include "BenchLibrary.h"
#include "PageBench.h"

#include "App/AppState.h"
#include "App/DesignPreview/DesignPreviewData.h"
#include "App/DesignPreview/DesignPreviewRunner.h"
#include "UI/Main/MainRouter.h"
#include "UI/Main/MainView.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QMainWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

int main(int argc, char *argv[])
{
    PageBench::Application bench(argc, argv, PageBench::Application::Runtime::own);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 25;

    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto state = DesignPreviewData::makeAppState(DesignPreviewData::openSuite(), environment);
    DesignPreviewRunner runner(*state, environment);
    // A long-time user's library, not the preview's few samples.
    Database &database = state->appState->database();
    BenchLibrary::fillDictations(database, 10000, 400);
    BenchLibrary::fillMeetings(database, 1000);
    BenchLibrary::fillNotes(database, 500);

    // The runner's view, built as the preview builds it.
    const auto target = std::get<DesignPreviewTarget>(DesignPreviewRunner::parse("main-pulpit"));
    bool shown = false;
    auto showing = [](DesignPreviewRunner &preview, DesignPreviewTarget which,
                      bool &done) -> QCoro::Task<void> {
        done = true;
        auto running = preview.run(which);
        co_await running;
    }(runner, target, shown);
    while (!runner.mainView())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    MainView *view = runner.mainView();
    runner.window()->resize(1120, 720);
    QCoreApplication::processEvents();

    PageBench::FirstPaint watcher;
    bench.application().installEventFilter(&watcher);
    std::vector<double> samples;
    std::map<MainSection, std::vector<double>> perPage;
    QElapsedTimer clock;
    const auto sections = allCases<MainSection>();
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const MainSection next = sections[(i + 1) % sections.size()];
            clock.start();
            view->router().select(next);
            watcher.page = view->page();
            watcher.painted = false;
            while (!watcher.painted && clock.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            samples.push_back(ms);
            perPage[next].push_back(ms);
        }
    }
    std::printf("page switches: %zu at 1120x720 (build to first paint)\n", samples.size());
    std::printf("p50_ms: %.2f\n", PageBench::percentile(samples, 0.50));
    std::printf("p95_ms: %.2f\n", PageBench::percentile(samples, 0.95));
    std::printf("max_ms: %.2f\n", *std::max_element(samples.begin(), samples.end()));
    for (const auto &[section, times] : perPage) {
        std::printf("%s p50_ms: %.2f p95_ms: %.2f max_ms: %.2f\n",
                    qUtf8Printable(rawValue(section)), PageBench::percentile(times, 0.50),
                    PageBench::percentile(times, 0.95),
                    *std::max_element(times.begin(), times.end()));
    }
    return 0;
}
