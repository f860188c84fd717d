/*
 * Cuts a child process's standard output into lines and hands them one at a time to the callback,
 * whether the event loop or a direct readReports() call starts the read. Destruction closes the
 * child's input first and kills it if it has not quit within 5 s.
 */
#include "support/ReportingProcess.h"

ReportingProcess::ReportingProcess(Report report)
    : m_report(std::move(report))
{
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readReports(); });
}

ReportingProcess::~ReportingProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel(); // it quits when its input closes
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

bool ReportingProcess::start(const QString &program, const QStringList &arguments,
                             const QProcessEnvironment &environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, arguments);
    return m_process.waitForStarted(10000);
}

void ReportingProcess::readReports()
{
    m_pending += m_process.readAllStandardOutput();
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        // Removed before the callback runs, so a nested read cannot deliver the line twice; an
        // unfinished tail waits here for its newline.
        m_pending.remove(0, end + 1);
        m_report(line);
    }
}

void ReportingProcess::command(const QByteArray &line)
{
    m_process.write(line + '\n');
}
