#include "App/VelmoraMain.h"

#include "App/AppLanguage.h"
#include "App/AppRelauncher.h"
#include "App/AppSettings.h"
#include "App/AppState.h"
#include "App/AppStateOverrides.h"
#include "App/AppTranslations.h"
#include "App/DebugCommand.h"
#include "App/DesignPreviewData.h"
#include "App/DesignPreviewRunner.h"
#include "App/Log.h"
#include "App/OldAppDetector.h"
#include "App/Permissions.h"
#include "App/SingleInstance.h"
#include "Meetings/MCP/MCPServing.h"
#include "Platform/Logging/SystemLog.h"
#include "Platform/Settings/UserDefaults.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/MainRouter.h"
#include "UI/Main/MainView.h"

#include <QApplication>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace VelmoraMain {

Mode mode(const QStringList &arguments)
{
    const auto command = DebugCommand::parse(arguments);
    if (command && command->is<DebugCommand::Mcp>()) {
        return Mode::mcp;
    }
    const QStringList rest = arguments.mid(1);
    if (rest.contains(QStringLiteral("--help")) || rest.contains(QStringLiteral("-h"))) {
        return Mode::help;
    }
    if (rest.contains(QStringLiteral("--version"))) {
        return Mode::version;
    }
    return Mode::app;
}

QString usageText()
{
    return QStringList{
        QStringLiteral("Velmora: dictation, meeting notes and voice notes for Linux."),
        QString(),
        QStringLiteral("Usage:"),
        QStringLiteral("  Velmora              open the app (or bring the running one forward)"),
        QStringLiteral(
            "  Velmora --mcp        read-only MCP server for your AI assistant (stdin/stdout)"),
        QStringLiteral("  Velmora --version    print the version"),
        QStringLiteral("  Velmora --help       print this help"),
        QString(),
        QStringLiteral("More: ") + SiteLinks::root(),
    }
        .join(QLatin1Char('\n'));
}

QString versionString()
{
    const QString version = QStringLiteral(VELMORA_VERSION);
    return version.isEmpty() ? QStringLiteral("0") : version;
}

bool isTestHost(const QProcessEnvironment &environment)
{
    return environment.contains(QStringLiteral("VELMORA_TEST_HOST"));
}

namespace {

void printLine(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// The design preview: isolated settings, sample data, one target window.
int runDesignPreview(int argc, char *argv[], const QString &word,
                     const QProcessEnvironment &environment)
{
    const auto parsed = DesignPreviewRunner::parse(word);
    if (const auto *rejection = std::get_if<DesignPreviewRunner::Rejection>(&parsed)) {
        printLine(QString::fromUtf8(rejection->line));
        return rejection->code;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(versionString());
    QApplication::setQuitOnLastWindowClosed(false);
    GlassFont::registerFaces();
    const std::shared_ptr<UserDefaults> suite = DesignPreviewData::openSuite();
    AppTranslations::install(application, *suite, environment);
    const std::unique_ptr<DesignPreviewData::State> state =
        DesignPreviewData::makeAppState(suite, environment);
    DesignPreviewRunner runner(*state, environment);
    const DesignPreviewTarget target = std::get<DesignPreviewTarget>(parsed);
    int code = 0;
    auto finish = [](DesignPreviewRunner &preview, DesignPreviewTarget shown,
                     int &result) -> QCoro::Task<void> {
        auto running = preview.run(shown);
        result = co_await running;
        QCoreApplication::exit(result);
    };
    // Started inside the event loop, so an early end still reaches exit().
    std::optional<QCoro::Task<void>> task;
    QTimer::singleShot(0, &runner, [&] { task.emplace(finish(runner, target, code)); });
    const int exitCode = QApplication::exec();
    return code != 0 ? code : exitCode;
}

int runHeadless()
{
    printLine(QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("error"),
                                   QStringLiteral("Developer commands are not available in this "
                                                  "build yet")}})
            .toJson(QJsonDocument::Compact)));
    return 2;
}

std::pair<std::unique_ptr<AppSettings>, AppStateOverrides>
makeSettings(const QProcessEnvironment &environment)
{
    if (isTestHost(environment)) {
        return AppStateOverrides::isolated(QStringLiteral("com.velmora.app.test-host"),
                                           QStringLiteral("velmora-test-host"));
    }
    return {std::make_unique<AppSettings>(UserDefaults::standard()), AppStateOverrides()};
}

int runApplication(int argc, char *argv[], const QProcessEnvironment &environment)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setDesktopFileName(QStringLiteral("com.velmora.app"));
    QApplication::setApplicationVersion(versionString());
    AppTranslations::install(application, UserDefaults::standard(), environment);
    auto [settings, overrides] = makeSettings(environment);
    AppState state(*settings, std::move(overrides));

    GlassFont::registerFaces();
    QMainWindow window;
    window.resize(MainView::minimumContentSize);
    SelectedSection selection;
    Permissions permissions(state.accessibility(), Permissions::desktopActions());
    OldAppDetector oldApps;
    MainView::install(window, {*settings,
                               selection,
                               state.accessibility(),
                               permissions,
                               oldApps,
                               state.modelStore(),
                               [] { AppRelauncher::relaunch(); },
                               [](const QUrl &url) { QDesktopServices::openUrl(url); },
                               {},
                               std::nullopt});

    SingleInstanceServer instance;
    if (!isTestHost(environment)) {
        instance.listen(environment);
    }
    QObject::connect(&instance, &SingleInstanceServer::activationRequested, &window, [&window] {
        window.show();
        window.raise();
        window.activateWindow();
    });

    state.setMainWindow(&window);
    window.show();
    // A test host never watches the keyboard or touches the real folders.
    if (!isTestHost(environment)) {
        QTimer::singleShot(0, &state, &AppState::startServices);
        QObject::connect(&application, &QCoreApplication::aboutToQuit, &state,
                         &AppState::stopServices);
    }
    qCInfo(Log::app(), "Velmora started (pid %lld)",
           static_cast<long long>(QCoreApplication::applicationPid()));
    return QApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    SystemLog::install();
    switch (mode(arguments)) {
    case Mode::help:
        printLine(usageText());
        return 0;
    case Mode::version:
        printLine(QStringLiteral("Velmora ") + versionString());
        return 0;
    case Mode::mcp:
        return MCPServing::run(argc, argv, versionString().toUtf8().constData());
    case Mode::app:
        break;
    }

    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto command = DebugCommand::parse(arguments);
    const bool headless = command && !command->is<DebugCommand::OpenSection>();
    // A headless run works while the application is open; a test host never
    // hands off.
    if (!headless && !isTestHost(environment) &&
        SingleInstance::handOffIfRunning(environment, arguments)) {
        return 0;
    }
    if (command && command->is<DebugCommand::DesignPreview>()) {
        return runDesignPreview(
            argc, argv, std::get<DebugCommand::DesignPreview>(command->value).target, environment);
    }
    if (headless) {
        return runHeadless();
    }
    return runApplication(argc, argv, environment);
}

} // namespace VelmoraMain
