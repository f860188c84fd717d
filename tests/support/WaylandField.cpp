/*
 * Drives a text field that lives in a separate Python process and keeps a local mirror of its
 * state. Commands go out as lines through m_process, and each line that comes back reaches
 * report(), which stores it in the members the getters return. The clipboard functions at the end
 * are independent of the field: each runs one wl-clipboard tool and waits a limited time for it.
 */
#include "support/WaylandField.h"

#include "support/TestSupport.h"

#include <QProcessEnvironment>

WaylandField::WaylandField()
    : m_process([this](const QByteArray &line) { report(line); })
{}

bool WaylandField::start(const QString &initial, Bus bus)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
    if (bus == Bus::off)
        environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    if (!m_process.start(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral(VELMORA_WAYLAND_FIELD),
                          QString::fromLatin1(initial.toUtf8().toBase64())},
                         environment))
        return false;
    // Turns true once report() has seen the READY line, so a process that launches but stays
    // silent for 20 seconds also makes this false.
    return TestSupport::waitUntil([this] { return m_ready; }, 20000);
}

QString WaylandField::text()
{
    // Takes in the reports that have arrived before answering; waitForText relies on this to see
    // changes as it polls.
    m_process.readReports();
    return m_text;
}

bool WaylandField::waitForText(const QString &expected, int timeoutMs)
{
    return TestSupport::waitUntil([&] { return text() == expected; }, timeoutMs);
}

bool WaylandField::hasFocus()
{
    m_process.readReports();
    return m_focused;
}

void WaylandField::select(int from, int to)
{
    m_process.command(QStringLiteral("select %1 %2").arg(from).arg(to).toLatin1());
}

void WaylandField::insert(const QString &text)
{
    // Base64 has no spaces or line breaks, so any text fits in one command line: "a\nb" is sent as
    // "insert YQpi".
    m_process.command("insert " + text.toUtf8().toBase64());
}

void WaylandField::copy(const QString &text)
{
    m_process.command("copy " + text.toUtf8().toBase64());
}

QString WaylandField::clipboard()
{
    // Forgets the previous answer, which would otherwise end the wait below at once with old text.
    m_clipboard.reset();
    m_process.command("paste");
    TestSupport::waitUntil(
        [this] {
            m_process.readReports();
            return m_clipboard.has_value();
        },
        5000);
    return m_clipboard.value_or(QString());
}

void WaylandField::report(const QByteArray &line)
{
    if (line.startsWith("READY ")) {
        m_ready = true;
        m_pid = line.mid(6).toLongLong();
    } else if (line.startsWith("TEXT ")) {
        m_text = QString::fromUtf8(QByteArray::fromBase64(line.mid(5)));
    } else if (line.startsWith("FOCUS ")) {
        // Any report other than exactly "FOCUS in" counts as focus lost.
        m_focused = line == "FOCUS in";
    } else if (line.startsWith("CLIPBOARD ")) {
        m_clipboard = QString::fromUtf8(QByteArray::fromBase64(line.mid(10)));
    }
}

namespace WaylandClipboard {

namespace {

// The data may come from this very process: its events keep being handled
// while the other program reads.
bool finishes(QProcess &process)
{
    if (!process.waitForStarted(5000))
        return false;
    TestSupport::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 5000);
    // Reached with the process still running only after the timeout; it is killed and reaped
    // before the caller's QProcess is destroyed.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

QByteArray paste(const QString &type)
{
    QProcess process;
    process.start(QStringLiteral("wl-paste"),
                  {QStringLiteral("--no-newline"), QStringLiteral("--type"), type});
    return finishes(process) ? process.readAllStandardOutput() : QByteArray();
}

QStringList types()
{
    QProcess process;
    process.start(QStringLiteral("wl-paste"), {QStringLiteral("--list-types")});
    if (!finishes(process))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool copy(const QByteArray &data, const QString &type)
{
    QProcess process;
    // It forks a server that keeps the data until something else is copied.
    process.start(QStringLiteral("wl-copy"), {QStringLiteral("--type"), type});
    process.write(data);
    // wl-copy reads its input to the end, so it needs this end of file before it can offer the
    // data.
    process.closeWriteChannel();
    return process.waitForFinished(5000) && process.exitCode() == 0;
}

} // namespace WaylandClipboard
