#include "support/WaylandField.h"

#include "support/TestSupport.h"

#include <QProcessEnvironment>

WaylandField::~WaylandField()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel(); // it quits when its input closes
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

bool WaylandField::start(const QString &initial)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readReports(); });
    m_process.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(VELMORA_WAYLAND_FIELD), QString::fromLatin1(initial.toUtf8().toBase64())});
    if (!m_process.waitForStarted(10000))
        return false;
    return TestSupport::waitUntil([this] { return m_ready; }, 20000);
}

QString WaylandField::text()
{
    readReports();
    return m_text;
}

bool WaylandField::waitForText(const QString &expected, int timeoutMs)
{
    return TestSupport::waitUntil([&] { return text() == expected; }, timeoutMs);
}

bool WaylandField::hasFocus()
{
    readReports();
    return m_focused;
}

void WaylandField::select(int from, int to)
{
    m_process.write(QStringLiteral("select %1 %2\n").arg(from).arg(to).toLatin1());
}

void WaylandField::insert(const QString &text)
{
    m_process.write("insert " + text.toUtf8().toBase64() + "\n");
}

void WaylandField::copy(const QString &text)
{
    m_process.write("copy " + text.toUtf8().toBase64() + "\n");
}

QString WaylandField::clipboard()
{
    m_clipboard.reset();
    m_process.write("paste\n");
    TestSupport::waitUntil(
        [this] {
            readReports();
            return m_clipboard.has_value();
        },
        5000);
    return m_clipboard.value_or(QString());
}

void WaylandField::readReports()
{
    m_pending += m_process.readAllStandardOutput();
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        if (line.startsWith("READY "))
            m_ready = true;
        else if (line.startsWith("TEXT "))
            m_text = QString::fromUtf8(QByteArray::fromBase64(line.mid(5)));
        else if (line.startsWith("FOCUS "))
            m_focused = line == "FOCUS in";
        else if (line.startsWith("CLIPBOARD "))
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
    process.closeWriteChannel();
    return process.waitForFinished(5000) && process.exitCode() == 0;
}

} // namespace WaylandClipboard
