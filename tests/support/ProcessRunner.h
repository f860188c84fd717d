#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Running other processes from a test: the built application, or this test
// program again to run one of its child-only tests.
namespace ProcessRunner {

struct Result
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// This process's environment as a child should see it: no test-host mark,
// offscreen windows, logs on standard error, and `runtimeDirectory` as
// XDG_RUNTIME_DIR (where the single-instance sockets live).
QProcessEnvironment appEnvironment(const QString &runtimeDirectory);

// Runs to completion (or the time-out) and collects both outputs.
Result run(const QString &program, const QStringList &arguments,
           const QProcessEnvironment &environment, int timeoutMs = 30000);

// Runs the child-only test `Child.DISABLED_<name>` of this test program.
Result runChildTest(const QString &name, const QProcessEnvironment &environment,
                    int timeoutMs = 30000);

// A long-running child, stopped when the object goes away.
class Running
{
public:
    Running(const QString &program, const QStringList &arguments,
            const QProcessEnvironment &environment);
    ~Running();
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

    // Waits until `text` appeared on its standard error (or output).
    bool waitForOutput(const QString &text, int timeoutMs = 30000);
    // Waits for it to end by itself.
    bool waitForExit(int timeoutMs = 30000);
    qint64 pid() const { return m_process.processId(); }
    int exitCode() const { return m_process.exitCode(); }
    QByteArray err();
    QByteArray out();

private:
    void collect();

    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
};

} // namespace ProcessRunner
