#include "App/Debug/DebugRunner.h"

#include "App/AppDelegate.h"
#include "App/AppState.h"
#include "App/Base/AppTranslations.h"
#include "App/Base/Log.h"
#include "App/Settings/AppSettings.h"
#include "App/VelmoraMain.h"
#include "Platform/Desktop/DisplayProbe.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Glass/GlassTokens.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdio>

namespace {

void write(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// QJsonDocument sorts the keys of every object and escapes no "/".
void print(const QJsonObject &object, QJsonDocument::JsonFormat format)
{
    QByteArray bytes = QJsonDocument(object).toJson(format);
    if (bytes.isEmpty()) {
        write(QByteArrayLiteral("{\"error\":\"JSON serialization failed\"}\n"));
        return;
    }
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    write(bytes + '\n');
}

// Two commands need the X server itself: one shows a panel, the other
// pastes and follows the focus. Every other command runs offscreen.
std::optional<QString> choosePlatform(const DebugCommand &command)
{
    if (command.is<DebugCommand::ShowWidget>() || command.is<DebugCommand::WatchPaste>()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        const DisplayProbe::Outcome display = DisplayProbe::probe();
        if (!display.usable)
            return display.message;
        return std::nullopt;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::nullopt;
}

// Panels (Qt::Tool windows such as the recorder) stay; the rest goes.
void hideWindows()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        const bool panel = (window->windowFlags() & Qt::WindowType_Mask) == Qt::Tool;
        if (!panel && window->objectName() != QLatin1String("design-preview"))
            window->hide();
    }
}

} // namespace

DebugRunner::DebugRunner(AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{}

DebugRunner::~DebugRunner() = default;

int DebugRunner::runProcess(int argc, char *argv[], const QProcessEnvironment &environment,
                            const QStringList &arguments, const DebugCommand &command)
{
    if (const auto *bad = std::get_if<DebugCommand::Malformed>(&command.value))
        return malformed(bad->switchName);
    if (const auto unusable = choosePlatform(command)) {
        emit(error(*unusable));
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setDesktopFileName(QStringLiteral("com.velmora.app"));
    QApplication::setApplicationVersion(VelmoraMain::versionString());
    AppTranslations::install(application, UserDefaults::standard(), environment);
    GlassFont::registerFaces();
    AppDelegate delegate(application, environment, arguments);
    DebugRunner runner(delegate.appState());
    delegate.didFinishLaunching();

    int code = 0;
    auto finish = [](DebugRunner &debug, DebugCommand selected, int &result) -> QCoro::Task<void> {
        auto running = debug.run(std::move(selected));
        result = co_await running;
        QCoreApplication::exit(result);
    };
    // Started inside the event loop, so an early end still reaches exit().
    std::optional<QCoro::Task<void>> task;
    QTimer::singleShot(0, &runner, [&] { task.emplace(finish(runner, command, code)); });
    QTimer::singleShot(50, &runner, &hideWindows);
    const int exitCode = QApplication::exec();
    return code != 0 ? code : exitCode;
}

QCoro::Task<int> DebugRunner::run(DebugCommand command)
{
    if (const auto *c = std::get_if<DebugCommand::Transcribe>(&command.value))
        co_return co_await transcribe(*c);
    if (const auto *c = std::get_if<DebugCommand::ShowWidget>(&command.value))
        co_return co_await showWidget(c->state);
    if (const auto *c = std::get_if<DebugCommand::AxProbe>(&command.value))
        co_return co_await axProbe(c->showText);
    if (const auto *c = std::get_if<DebugCommand::WatchPaste>(&command.value))
        co_return co_await watchPaste(c->text);
    if (const auto *c = std::get_if<DebugCommand::MeetingFromFiles>(&command.value))
        co_return co_await meetingFromFiles(c->me, c->them);
    if (const auto *c = std::get_if<DebugCommand::Benchmark>(&command.value))
        co_return co_await benchmark(*c);
    if (command.is<DebugCommand::Check>())
        co_return co_await check();
    if (command.is<DebugCommand::RebuildSearchIndex>())
        co_return co_await rebuildSearchIndex();
    if (command.is<DebugCommand::ResetOnboarding>())
        co_return resetOnboarding();
    if (const auto *c = std::get_if<DebugCommand::Malformed>(&command.value))
        co_return malformed(c->switchName);
    // The process entry runs the design preview, the normal start and the
    // assistant server itself.
    co_return 0;
}

int DebugRunner::resetOnboarding()
{
    AppSettings &settings = m_state.settings();
    settings.setOnboardingStep(QStringLiteral("welcome"));
    std::optional<QString> failed = settings.defaults().saveError();
    if (!failed) {
        settings.setOnboardingDone(false);
        failed = settings.defaults().saveError();
    }
    if (failed) {
        emit(failure(QStringLiteral("Settings not saved: %1").arg(*failed)));
        return 1;
    }
    emit({{QStringLiteral("ok"), true},
          {QStringLiteral("onboardingDone"), false},
          {QStringLiteral("onboardingStep"), QStringLiteral("welcome")}});
    return 0;
}

int DebugRunner::malformed(const QString &switchName)
{
    emit({{QStringLiteral("error"), QStringLiteral("%1: unusable operands").arg(switchName)},
          {QStringLiteral("usage"), DebugCommand::usage(switchName)}});
    return usageError;
}

void DebugRunner::emit(const QJsonObject &object)
{
    print(object, QJsonDocument::Indented);
}

void DebugRunner::emitLine(const QJsonObject &object)
{
    print(object, QJsonDocument::Compact);
}

QJsonValue DebugRunner::orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue DebugRunner::orNull(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue DebugRunner::orNull(const std::optional<QList<qint64>> &value)
{
    if (!value)
        return QJsonValue::Null;
    QJsonArray array;
    for (const qint64 number : *value)
        array.append(number);
    return array;
}

double DebugRunner::decimal(double value, int places)
{
    const double scale = std::pow(10.0, places);
    // std::llround rounds halves away from zero; the quotient is the double
    // nearest the decimal, which serialises as that decimal.
    return static_cast<double>(std::llround(value * scale)) / scale;
}

QJsonObject DebugRunner::error(const QString &message)
{
    return {{QStringLiteral("error"), message}};
}

QJsonObject DebugRunner::failure(const QString &message)
{
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), message}};
}
