/*
 * Defines the application's own log categories, times stretches of work and reads the process's
 * memory use from Linux's /proc. An Interval starts its clock when made and logs its length once,
 * through end() or its destructor. These lines are debug messages, so they appear only when that
 * level is on.
 */
#include "App/Base/Log.h"

#include <QFile>
#include <QRegularExpression>

namespace Log {
// Debug messages stay off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(app, "com.velmora.app.app", QtInfoMsg)
Q_LOGGING_CATEGORY(hotpath, "com.velmora.app.hotpath", QtInfoMsg)

QString shortCategoryName(const char *categoryName)
{
    const QString name = QString::fromLatin1(categoryName);
    const QString prefix = QStringLiteral("com.velmora.app.");
    // A name outside the prefix is returned whole.
    return name.startsWith(prefix) ? name.mid(prefix.size()) : name;
}

QString redacted(const QString &)
{
    return QStringLiteral("<private>");
}

Interval::Interval(const char *name)
    : m_name(name)
{
    m_timer.start();
    qCDebug(hotpath(), "begin %s", m_name);
}

Interval::~Interval()
{
    end();
}

void Interval::end()
{
    // Without this test the destructor would log a second end after an explicit end().
    if (!m_open) {
        return;
    }
    m_open = false;
    qCDebug(hotpath(), "end %s %lld ms", m_name, static_cast<long long>(m_timer.elapsed()));
}

} // namespace Log

namespace PeakMemory {

std::optional<Footprint> footprint()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return std::nullopt;
    }
    const QString text = QString::fromLatin1(status.readAll());
    auto kilobytes = [&text](const char *field) -> std::optional<qint64> {
        // MultilineOption lets ^ match at each line's start. "VmRSS: 2048 kB" gives 2048 * 1024 =
        // 2097152 bytes.
        const QRegularExpression pattern(
            QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(field)),
            QRegularExpression::MultilineOption);
        const auto match = pattern.match(text);
        if (!match.hasMatch()) {
            return std::nullopt;
        }
        return match.captured(1).toLongLong() * 1024;
    };
    const auto current = kilobytes("VmRSS");
    if (!current) {
        return std::nullopt;
    }
    // A missing VmHWM counts as 0, so the peak is then the current use and is never below it.
    const qint64 peak = std::max(kilobytes("VmHWM").value_or(0), *current);
    return Footprint{*current, peak};
}

} // namespace PeakMemory
