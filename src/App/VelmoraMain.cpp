#include "App/VelmoraMain.h"

#include "App/AppDelegate.h"
#include "App/AppLanguage.h"
#include "App/AppSettings.h"
#include "App/AppTranslations.h"
#include "App/DebugCommand.h"
#include "App/Log.h"
#include "App/SingleInstance.h"
#include "Meetings/MCP/MCPServing.h"
#include "Platform/Desktop/DisplayProbe.h"
#include "Platform/Logging/SystemLog.h"
#include "Platform/Settings/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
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

int runHeadless()
{
    printLine(QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("error"),
                                   QStringLiteral("Developer commands are not available in this "
                                                  "build yet")}})
            .toJson(QJsonDocument::Compact)));
    return 2;
}

// Qt aborts when it finds no platform; say instead what Velmora needs.
bool prepareDisplay()
{
    const DisplayProbe::Outcome display = DisplayProbe::probe();
    if (!display.usable) {
        const QByteArray line = display.message.toUtf8() + '\n';
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
        return false;
    }
    if (!display.platform.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", display.platform);
    }
    return true;
}

int runApplication(int argc, char *argv[], const QProcessEnvironment &environment,
                   const QStringList &arguments)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setDesktopFileName(QStringLiteral("com.velmora.app"));
    AppTranslations::install(application, UserDefaults::standard(), environment);
    AppDelegate delegate(application, environment, arguments);

    // The main window; its content is the main view's. Closing it hides it.
    QWidget window;
    window.setObjectName(QStringLiteral("main"));
    window.setWindowTitle(QStringLiteral("Velmora"));
    window.resize(920, 640);

    SingleInstanceServer instance;
    if (!isTestHost(environment)) {
        instance.listen(environment);
    }
    QObject::connect(&instance, &SingleInstanceServer::activationRequested, &delegate,
                     &AppDelegate::reopen);
    QObject::connect(&instance, &SingleInstanceServer::openRequested, &delegate,
                     &AppDelegate::open);

    window.show();
    // Links and files of this launch's own command line arrive like those of
    // later launches, before the services run.
    const QList<QUrl> opened = SingleInstance::openableArguments(arguments, QDir::currentPath());
    if (!opened.isEmpty()) {
        delegate.open(opened);
    }
    QTimer::singleShot(0, &delegate, &AppDelegate::didFinishLaunching);
    qCInfo(Log::app(), "Velmora started (pid %lld)",
           static_cast<long long>(QCoreApplication::applicationPid()));
    // Returning (never exit()) destroys the application object, which hands
    // a clipboard this process still owns to the desktop's clipboard manager.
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
    if (headless) {
        return runHeadless();
    }
    if (!prepareDisplay()) {
        return 2;
    }
    return runApplication(argc, argv, environment, arguments);
}

} // namespace VelmoraMain
