#include "App/VelmoraMain.h"

#include "App/AppDelegate.h"
#include "App/AppMenuBar.h"
#include "App/AppState.h"
#include "App/Base/AppLanguage.h"
#include "App/Base/AppTranslations.h"
#include "App/Base/Log.h"
#include "App/Debug/DebugCommand.h"
#include "App/Debug/DebugRunner.h"
#include "App/DesignPreview/DesignPreviewData.h"
#include "App/DesignPreview/DesignPreviewRunner.h"
#include "App/DesignPreview/DesignPreviewTexts.h"
#include "App/LinkOpening.h"
#include "App/MainPages.h"
#include "App/MainWindowCommands.h"
#include "App/Settings/AppSettings.h"
#include "App/SingleInstance.h"
#include "App/WindowPresenter.h"
#include "Meetings/MCP/MCPServing.h"
#include "Platform/Audio/MediaBackend.h"
#include "Platform/Desktop/DictationBus.h"
#include "Platform/Desktop/DisplayProbe.h"
#include "Platform/Desktop/OldAppDetector.h"
#include "Platform/Desktop/Permissions.h"
#include "Platform/Logging/SystemLog.h"
#include "Support/FileName.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/MainRouter.h"
#include "UI/Main/MainView.h"
#include "UI/MenuBar/MenuBarItem.h"
#include "UI/PointerBehindKeys.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTemporaryFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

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
    if (rest.contains(QStringLiteral("--dictation"))) {
        return Mode::dictation;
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
        QStringLiteral("  Velmora --dictation  start|stop|toggle (or press|release) the running "
                       "app's dictation"),
        QStringLiteral("                       note|correction|meeting: its voice-note, "
                       "fix-selection and meeting chords"),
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

namespace {

void printError(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

} // namespace

int sendDictationCommand(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--dictation"));
    const std::optional<DictationCommand> command =
        at >= 0 && at + 1 < arguments.size() ? DictationCommands::fromName(arguments.at(at + 1))
                                             : std::nullopt;
    if (!command) {
        printError(QStringLiteral("Usage: velmora --dictation ") + DictationCommands::names());
        return 2;
    }
    int argc = 1;
    char name[] = "velmora";
    char *argv[] = {name, nullptr};
    const QCoreApplication application(argc, argv);
    switch (DictationBus::send(*command)) {
    case DictationBus::SendResult::done:
        return 0;
    case DictationBus::SendResult::notRunning:
        printError(QStringLiteral("Velmora is not running (no answer on the session bus)."));
        return 1;
    case DictationBus::SendResult::refused:
        printError(QStringLiteral("Velmora refused the command."));
        return 1;
    }
    return 1;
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

// A command whose answer did not reach standard output (a full disk, a
// closed pipe) has failed, whatever it did besides.
int answerWritten(int code)
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return code;
    static constexpr char message[] =
        "Velmora: the answer could not be written to standard output\n";
    std::fwrite(message, 1, sizeof message - 1, stderr);
    return code != 0 ? code : 1;
}

// Offscreen, Qt's one screen is 800 x 600: a preview window larger than it
// would have its menus pushed back inside that screen, away from their
// buttons. The preview draws on a screen as large as a large desktop's.
void enlargeOffscreenScreen(QTemporaryFile &config)
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen" || !config.open())
        return;
    config.write(R"({"screens": [{"name": "preview", "x": 0, "y": 0, "width": 2560,)"
                 R"( "height": 1600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    if (!config.flush())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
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
    QTemporaryFile screenConfig;
    enlargeOffscreenScreen(screenConfig);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(versionString());
    QApplication::setQuitOnLastWindowClosed(false);
    GlassFont::registerFaces();
    const std::shared_ptr<UserDefaults> suite = DesignPreviewData::openSuite();
    // Beneath the catalogue, so it hears only the lookups left unanswered.
    std::optional<DesignPreviewTexts::UnansweredLookups> unanswered;
    if (const QString texts = environment.value(QStringLiteral("VELMORA_PREVIEW_TEXTS"));
        !texts.isEmpty()) {
        unanswered.emplace(texts);
        QCoreApplication::installTranslator(&*unanswered);
    }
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

// Qt Multimedia's sound engine, a static of its library, releases its
// PulseAudio context without the lock of the context's loop while the loop's
// thread may still dispatch, and libpulse then aborts the process on its way
// out. When a window run returns, everything of ours is closed and the
// application object has handed the clipboard over: the process ends there,
// without static destruction.
[[noreturn]] void endWindowRun(int code)
{
    code = answerWritten(code);
    std::fflush(stderr);
    std::_Exit(code);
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
    QApplication::setApplicationVersion(versionString());
    // Before any window, so that no click overtakes a key typed before it.
    const PointerBehindKeys pointerOrder;
    AppTranslations::install(application, UserDefaults::standard(), environment);
    AppDelegate delegate(application, environment, arguments);

    // The main window; its content is the main view's. Closing it hides it.
    AppState &state = delegate.appState();
    GlassFont::registerFaces();
    // Before the window: its view calls on the pages until it goes.
    const MainPages pages(state);
    QMainWindow window;
    window.setObjectName(QStringLiteral("main"));
    window.resize(MainView::minimumContentSize);
    // The presenter's page and the window's page are one.
    WindowPresenter &presenter = state.windowPresenter();
    SelectedSection selection;
    selection.setValue(presenter.selectedSection());
    QObject::connect(&presenter, &WindowPresenter::selectedSectionChanged, &selection,
                     [&] { selection.setValue(presenter.selectedSection()); });
    QObject::connect(&selection, &SelectedSection::changed, &presenter,
                     [&](MainSection section) { presenter.setSelectedSection(section); });
    MainView *view = MainView::install(window, {state.settings(),
                                                selection,
                                                state.accessibility(),
                                                state.permissions(),
                                                state.oldAppDetector(),
                                                state.modelStore(),
                                                [&state] { state.relaunchForPermission(); },
                                                LinkOpening::opener(state.toasts()),
                                                {pages.factory()},
                                                std::nullopt,
                                                state.storeIsFallback()});

    SingleInstanceServer instance;
    if (!isTestHost(environment)) {
        instance.listen(environment);
    }
    QObject::connect(&instance, &SingleInstanceServer::activationRequested, &delegate,
                     &AppDelegate::reopen);
    QObject::connect(&instance, &SingleInstanceServer::openRequested, &delegate,
                     &AppDelegate::open);
    // `velmora --dictation …`: what a desktop's own shortcut runs.
    DictationBusService dictationBus;
    if (!isTestHost(environment))
        dictationBus.registerOnBus();
    QObject::connect(&dictationBus, &DictationBusService::commandReceived, &state,
                     [&state](DictationCommand command) { state.runDictationCommand(command); });

    // The tray, in every ordinary run.
    const std::unique_ptr<MenuBarItem> tray = AppMenuBar::make(state);
    tray->show();
    // The window's commands, for desktops with a tray and without.
    new MainWindowCommands(window, *view->sidebar(),
                           {state.settings(), presenter, state.toasts(),
                            [&tray] { return tray->isOnDesktop(); }, &AppMenuBar::quit});

    // On a first run the onboarding's window stands in its place.
    if (delegate.showsMainWindowAtLaunch())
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
        // As the bytes they are: a file name need not be UTF-8.
        arguments.append(FileName::decode(QByteArray(argv[i])));
    }
    SystemLog::install();
    MediaBackend::chooseForProcess();
    switch (mode(arguments)) {
    case Mode::help:
        printLine(usageText());
        return answerWritten(0);
    case Mode::version:
        printLine(QStringLiteral("Velmora ") + versionString());
        return answerWritten(0);
    case Mode::mcp:
        return MCPServing::run(argc, argv, versionString().toUtf8().constData());
    case Mode::dictation:
        return answerWritten(sendDictationCommand(arguments));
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
        endWindowRun(runDesignPreview(
            argc, argv, std::get<DebugCommand::DesignPreview>(command->value).target, environment));
    }
    if (headless) {
        endWindowRun(DebugRunner::runProcess(argc, argv, environment, arguments, *command));
    }
    if (!prepareDisplay()) {
        return 2;
    }
    endWindowRun(runApplication(argc, argv, environment, arguments));
}

} // namespace VelmoraMain
