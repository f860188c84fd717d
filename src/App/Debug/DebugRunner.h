#pragma once

#include "App/Debug/DebugCommand.h"
#include "UI/Recorder/RecorderDemo.h"
#include "UI/Recorder/RecorderModel.h"
#include "UI/Recorder/RecorderPanelController.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>

#include <optional>

class AppState;

// Runs one developer command inside a fully built application state whose
// services never start, prints its result as JSON on standard output and
// hands back the exit status. Main thread only.
class DebugRunner : public QObject
{
    Q_OBJECT
public:
    // The exit status of a malformed switch.
    static constexpr int usageError = 2;

    // `state` outlives the runner.
    explicit DebugRunner(AppState &state, QObject *parent = nullptr);
    ~DebugRunner() override;

    // The headless process: application object, state, window hiding, the
    // command, and its status. `command` is headless (not `openSection`,
    // `designPreview` or `mcp`).
    static int runProcess(int argc, char *argv[], const QProcessEnvironment &environment,
                          const QStringList &arguments, const DebugCommand &command);

    QCoro::Task<int> run(DebugCommand command);

    // One object: indented, keys sorted, "/" as it is, one line feed, flushed.
    static void emit(const QJsonObject &object);
    // One compact line of the same rule (the probe's and watch-paste's events).
    static void emitLine(const QJsonObject &object);
    static QJsonValue orNull(const std::optional<QString> &value);
    static QJsonValue orNull(const std::optional<qint64> &value);
    static QJsonValue orNull(const std::optional<QList<qint64>> &value);
    // `value` rounded to `places` decimals, halves away from zero; serialises
    // without floating-point noise (12.3456, 2 places: 12.35).
    static double decimal(double value, int places);
    // {"error": message}.
    static QJsonObject error(const QString &message);
    static QJsonObject failure(const QString &message); // {"ok": false, "error": message}

    QCoro::Task<int> transcribe(DebugCommand::Transcribe command);
    QCoro::Task<int> showWidget(WidgetDebugState state);
    QCoro::Task<int> axProbe(bool showText);
    QCoro::Task<int> watchPaste(QString text);
    QCoro::Task<int> meetingFromFiles(QUrl me, QUrl them);
    QCoro::Task<int> benchmark(DebugCommand::Benchmark command);
    QCoro::Task<int> check();
    QCoro::Task<int> rebuildSearchIndex();
    int resetOnboarding();
    static int malformed(const QString &switchName);

    // The recorder panel the widget demo keeps on screen; null otherwise.
    RecorderPanelController *demoPanel() const
    {
        return m_demo ? m_demo->controller.get() : nullptr;
    }

private:
    AppState &m_state;
    // The widget demo, kept on screen for the rest of the process.
    std::optional<RecorderDemo::Parts> m_demo;
};
