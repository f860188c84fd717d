/*
 * Runs child processes in two ways: run() waits for the end and returns both outputs at once,
 * while Running keeps a child going and gathers its output in buffers. The buffers only grow, so
 * text that one wait has seen is still there for the next.
 */
#include "support/ProcessRunner.h"

#include "support/TestSupport.h"

#include <QCoreApplication>

namespace ProcessRunner {

QProcessEnvironment appEnvironment(const QString &runtimeDirectory)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VELMORA_TEST_HOST"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VELMORA_LOG_STDERR"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDirectory);
    return environment;
}

Result run(const QString &program, const QStringList &arguments,
           const QProcessEnvironment &environment, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Result result;
    result.finished = process.waitForFinished(timeoutMs);
    // Also reached when the program could not be started. The second wait lets a killed child end
    // before its exit code and remaining output are read.
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

Result runChildTest(const QString &name, const QProcessEnvironment &environment, int timeoutMs)
{
    // The DISABLED_ prefix keeps such a test out of normal runs; the filter picks it alone, so
    // "Crash" runs Child.DISABLED_Crash.
    return run(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=Child.DISABLED_") + name},
               environment, timeoutMs);
}

Running::Running(const QString &program, const QStringList &arguments,
                 const QProcessEnvironment &environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.start(program, arguments);
    m_process.waitForStarted();
}

Running::~Running()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Asks the child to end first and kills it only after 5 seconds.
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
}

void Running::collect()
{
    m_out += m_process.readAllStandardOutput();
    m_err += m_process.readAllStandardError();
}

bool Running::waitForOutput(const QString &text, int timeoutMs)
{
    const QByteArray needle = text.toUtf8();
    return TestSupport::waitUntil(
        [&] {
            // Collected on each try and searched as a whole, so text that arrives in two pieces is
            // found.
            collect();
            return m_err.contains(needle) || m_out.contains(needle);
        },
        timeoutMs);
}

bool Running::waitForExit(int timeoutMs)
{
    // waitForFinished() returns false for a process that has already ended, so the state is
    // checked first.
    const bool exited =
        m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    collect();
    return exited;
}

QByteArray Running::err()
{
    collect();
    return m_err;
}

QByteArray Running::out()
{
    collect();
    return m_out;
}

} // namespace ProcessRunner
