#include "App/Debug/DebugRunner.h"

#include "Platform/Accessibility/AccessibilityWatcher.h"
#include "Platform/Accessibility/AtspiWorker.h"
#include "Platform/Desktop/X11FrontApplication.h"
#include "Support/Clock/ContinuousClock.h"
#include "Support/TextCharacters.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QLocale>
#include <QSet>
#include <QTime>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// The bound of every read, as the edit watcher's.
constexpr std::chrono::milliseconds readDeadline = 500ms;
constexpr qsizetype tailCharacters = 80;

QString timeOfDay()
{
    const QLocale locale = QLocale::system();
    // The locale's long form, without its time zone.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return locale.toString(QTime::currentTime(), format.trimmed());
}

QString part(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("-");
}

// What decides that a snapshot is new: not its text, its name or its
// secure flag.
QString probeKey(const std::optional<AXTextSnapshot> &snapshot)
{
    if (!snapshot)
        return QStringLiteral("none");
    const auto &s = *snapshot;
    return QStringList{
        part(s.bundleID),
        part(s.role),
        part(s.subrole),
        s.length ? QString::number(*s.length) : QStringLiteral("-"),
        s.value ? QStringLiteral("value") : QStringLiteral("novalue"),
        s.selection ? QStringLiteral("%1:%2").arg(s.selection->location).arg(s.selection->length)
                    : QStringLiteral("-")}
        .join(QLatin1Char('|'));
}

QString tail(const QString &value)
{
    const QStringList characters = TextCharacters::split(value);
    return characters.mid(std::max<qsizetype>(0, characters.size() - tailCharacters))
        .join(QString());
}

QJsonObject snapshotLine(const std::optional<AXTextSnapshot> &snapshot, bool showText)
{
    if (!snapshot)
        return {{QStringLiteral("time"), timeOfDay()},
                {QStringLiteral("focused"), QJsonValue::Null}};
    const auto &s = *snapshot;
    QJsonObject line{
        {QStringLiteral("time"), timeOfDay()},
        {QStringLiteral("bundleID"), DebugRunner::orNull(s.bundleID)},
        {QStringLiteral("app"), DebugRunner::orNull(s.appName)},
        {QStringLiteral("role"), DebugRunner::orNull(s.role)},
        {QStringLiteral("subrole"), DebugRunner::orNull(s.subrole)},
        {QStringLiteral("secure"), s.isSecure},
        {QStringLiteral("length"),
         DebugRunner::orNull(s.length ? std::optional<qint64>(*s.length) : std::nullopt)},
        {QStringLiteral("readable"), s.value.has_value()},
        {QStringLiteral("selection"),
         DebugRunner::orNull(
             s.selection ? std::optional(QList<qint64>{s.selection->location, s.selection->length})
                         : std::nullopt)},
    };
    // A secure field's value is never read, so it has no tail either.
    if (showText && s.value && !s.isSecure)
        line.insert(QStringLiteral("tail"), tail(*s.value));
    return line;
}

// The focused element of the front application, else the one the desktop
// reports focused anywhere.
std::optional<AXTextSnapshot> focusedSnapshot(AXText &text, std::optional<qint64> pid)
{
    std::optional<AXElementRef> element;
    if (pid)
        element = text.focusedElement(*pid);
    if (!element)
        element = text.focusedChild(std::nullopt);
    if (!element)
        return std::nullopt;
    return text.snapshot(*element);
}

} // namespace

QCoro::Task<int> DebugRunner::axProbe(bool showText)
{
    if (!AccessibilityWatcher::accessibilityBusEnabled()) {
        emit(error(QStringLiteral("Accessibility not granted for this binary")));
        co_return 1;
    }
    emitLine({{QStringLiteral("probe"), QStringLiteral("started")},
              {QStringLiteral("showText"), showText}});
    AtspiWorker worker;
    X11FrontApplication front;
    const qint64 ownPid = QCoreApplication::applicationPid();
    QSet<qint64> seen;
    std::optional<QString> lastKey;
    for (;;) {
        const std::optional<FrontApp> app = front.current();
        if (app && app->pid != ownPid && !seen.contains(app->pid)) {
            seen.insert(app->pid);
            const qint64 pid = app->pid;
            auto asking = worker.offMain<bool>(
                readDeadline, [&worker, pid] { return worker.text().answers(pid); });
            const std::optional<bool> answers = co_await asking;
            emitLine({{QStringLiteral("manualAccessibility"), answers.value_or(false)},
                      {QStringLiteral("bundleID"), orNull(app->bundleID)}});
        }
        const std::optional<qint64> pid = app ? std::optional(app->pid) : std::nullopt;
        auto reading = worker.offMain<std::optional<AXTextSnapshot>>(
            readDeadline, [&worker, pid] { return focusedSnapshot(worker.text(), pid); });
        const std::optional<AXTextSnapshot> snapshot = (co_await reading).value_or(std::nullopt);
        const QString key = probeKey(snapshot);
        if (key != lastKey) {
            emitLine(snapshotLine(snapshot, showText));
            lastKey = key;
        }
        auto waiting = continuousSleep(1s);
        co_await waiting;
    }
}
