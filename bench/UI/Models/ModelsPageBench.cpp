// The AI model list of the models page with 5,000 models: the time from a
// keystroke in its search field to the list's next paint, p50 and p95 over
// a typed and erased query. Plain program; prints one line per figure.
// Usage: bench_models_page [rounds]

#include "../../PageBench.h"

#include "App/Settings/AppSettings.h"
#include "Enhancement/OpenRouterModels.h"
#include "Networking/HTTP.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Main/Models/ModelPicker.h"
#include "UI/Main/Tools/ToolSearchField.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Notes the next paint of the list's viewport.
class ViewportPaint : public QObject
{
public:
    // Cleared before each key press and set by the filter, which is how the measuring loop knows
    // when to stop.
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        // The event must go on to the viewport; returning true would swallow it and the list would
        // not be painted. The flag is therefore set just before the painting, but the waiting loop
        // looks at it only after processEvents returns, so the painting is in the sample.
        return false;
    }
};

QList<OpenRouterModel> manyModels(int count)
{
    const char *vendors[] = {"openai", "google",   "anthropic", "mistralai", "meta-llama",
                             "qwen",   "deepseek", "cohere",    "x-ai",      "nvidia"};
    const char *families[] = {"gemini", "haiku", "sonnet", "llama", "mixtral",
                              "qwen",   "coder", "vision", "flash", "turbo"};
    QList<OpenRouterModel> models;
    models.reserve(count);
    for (int i = 0; i < count; ++i) {
        OpenRouterModel model;
        // The vendor changes with every model and the family after every ten, giving 100 pairs;
        // the number makes each id unique. Model 57 becomes "cohere/qwen-57", and of 5,000 models
        // 500 are of the family "gemini".
        const QString vendor = QString::fromLatin1(vendors[i % 10]);
        const QString family = QString::fromLatin1(families[(i / 10) % 10]);
        model.id = QStringLiteral("%1/%2-%3").arg(vendor, family).arg(i);
        model.name = QStringLiteral("%1: %2 %3").arg(vendor, family).arg(i);
        model.promptPrice = 1e-7 * (i % 50);
        // Every seventh model has no completion price, so the list also holds rows where that
        // value is missing.
        model.completionPrice = i % 7 == 0 ? std::nullopt : std::optional(4e-7 * (i % 30));
        models.append(model);
    }
    return models;
}

} // namespace

int main(int argc, char *argv[])
{
    PageBench::Application bench(argc, argv);
    const QTemporaryDir &home = bench.home();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    UserDefaults defaults = UserDefaults::atPath(home.filePath(QStringLiteral("settings.json")));
    AppSettings settings(defaults);
    // The generated list and its time are stored before OpenRouterModels is made over these
    // settings, so the models are already there when it is built.
    settings.setOpenRouterModelsCache(OpenRouterModelCoding::encodeList(manyModels(5000)));
    settings.setOpenRouterModelsCachedAt(QDateTime::currentDateTimeUtc());
    // Handed on by pointer, so it has to outlive the models object; being declared first, it is
    // destroyed after it.
    HttpSession session(HTTP::llmSession());
    OpenRouterModels models(settings, OpenRouterClient(QUrl(QStringLiteral("http://127.0.0.1:1"))),
                            &session);

    QWidget window;
    GlassEnvironment::install(&window);
    auto *layout = new QVBoxLayout(&window);
    auto *picker = new ModelPicker(models, settings, false, true);
    layout->addWidget(picker);
    layout->addStretch(1);
    window.resize(760, 600);
    window.show();
    // Keys are timed only once the models are there, since filtering an empty list would measure
    // nothing.
    while (models.models().isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // Lets events already waiting, such as first paints, pass before the watcher is installed.
    QCoreApplication::processEvents();

    ViewportPaint watcher;
    // The filter sits on the viewport because a Qt item view paints its rows there and not on the
    // list widget itself.
    picker->list()->viewport()->installEventFilter(&watcher);
    QLineEdit *field = picker->searchField()->field();
    field->setFocus();
    const QString query = QStringLiteral("gemini 4");
    std::vector<double> samples;
    QElapsedTimer clock;
    // The flag is cleared before the press, so a paint that comes during the press itself still
    // counts. A key that causes no paint ends after 5 seconds and is recorded with that time.
    auto measure = [&](auto press) {
        watcher.painted = false;
        clock.start();
        press();
        while (!watcher.painted && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        samples.push_back(double(clock.nsecsElapsed()) / 1e6);
    };
    for (int round = 0; round < rounds; ++round) {
        for (const QChar c : query)
            measure([&] { QTest::keyClicks(field, QString(c)); });
        // Erases one character at a time back to an empty field, so each round starts alike. The
        // query has 8 characters, which makes 16 samples a round and 160 over the default 10
        // rounds.
        for (qsizetype i = 0; i < query.size(); ++i)
            measure([&] { QTest::keyClick(field, Qt::Key_Backspace); });
    }
    std::printf("keystrokes: %zu over %lld models (keystroke to painted list)\n", samples.size(),
                qlonglong(models.models().size()));
    // Typing and erasing are ranked together, so narrowing the list and widening it again share
    // one figure.
    std::printf("p50_ms: %.2f\n", PageBench::percentile(samples, 0.50));
    std::printf("p95_ms: %.2f\n", PageBench::percentile(samples, 0.95));
    std::printf("max_ms: %.2f\n", *std::max_element(samples.begin(), samples.end()));
    return 0;
}
