/*
 * Starts the opener as a child process with the fully encoded URL as its one argument and returns
 * at once. The process object then lives on its own until its error or finish signal settles the
 * outcome and deletes it.
 */
#include "Platform/Desktop/WebLinks.h"

#include "Platform/Logging/UILog.h"

#include <QProcess>

namespace WebLinks {

void open(const QUrl &url, std::function<void()> failed, const QString &opener)
{
    // No parent: a quitting application must not end the browser it started.
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    // Both streams go to the null device: by default QProcess pipes them and buffers the output in
    // this process for as long as the program runs.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const auto fail = [process, failed = std::move(failed)](const char *why) {
        qCInfo(Log::ui(), "No browser opened a link: %s", why);
        process->deleteLater();
        if (failed)
            failed();
    };
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, fail](QProcess::ProcessError error) {
                         // Only a failed start is handled here, since `finished` does not follow
                         // it. A crash raises both signals and would otherwise be reported twice.
                         if (error == QProcess::FailedToStart)
                             fail("the opener could not start");
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, fail](int code, QProcess::ExitStatus status) {
                         if (status == QProcess::NormalExit && code == 0) {
                             process->deleteLater();
                             return;
                         }
                         fail("the opener failed");
                     });
    process->start();
}

} // namespace WebLinks
