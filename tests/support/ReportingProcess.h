#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <functional>

// A window of another process that the tests drive: it prints one report
// a line on its standard output, takes commands on its standard input and
// quits when that closes. The fields and editors of the tests share it.
class ReportingProcess
{
public:
    using Report = std::function<void(const QByteArray &line)>;

    explicit ReportingProcess(Report report);
    ~ReportingProcess();
    ReportingProcess(const ReportingProcess &) = delete;
    ReportingProcess &operator=(const ReportingProcess &) = delete;

    // False when it did not start.
    bool start(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment);
    // Hands over the reports that came in since.
    void readReports();
    void command(const QByteArray &line);

private:
    QProcess m_process;
    QByteArray m_pending;
    Report m_report;
};
