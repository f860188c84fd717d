#include "App/AppRelauncher.h"

#include "App/Base/Log.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

namespace AppRelauncher {

void relaunch()
{
    relaunch(QCoreApplication::applicationFilePath(), {});
}

QStringList openingOn(MainSection section)
{
    return {QStringLiteral("--open-section"), rawValue(section)};
}

bool relaunch(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMORA_REPLACES_PID"),
                       QString::number(QCoreApplication::applicationPid()));
    process.setProcessEnvironment(environment);
    if (!process.startDetached()) {
        qCCritical(Log::app(), "Relaunch failed: %s", qUtf8Printable(process.errorString()));
        return false;
    }
    // Not quit(): it first asks every window to close, and the main window
    // only hides, which would cancel it and leave two copies running. The
    // loop's end is the normal way out, so the services stop as on any quit.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    return true;
}

} // namespace AppRelauncher
