#include "App/VelmoraMain.h"

#include "App/Log.h"
#include "Platform/Logging/SystemLog.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace VelmoraMain {

Mode mode(const QStringList &arguments)
{
    const QStringList rest = arguments.mid(1);
    if (rest.contains(QStringLiteral("--mcp"))) {
        return Mode::mcp;
    }
    if (rest.contains(QStringLiteral("--help")) || rest.contains(QStringLiteral("-h"))) {
        return Mode::help;
    }
    if (rest.contains(QStringLiteral("--version"))) {
        return Mode::version;
    }
    return Mode::app;
}

QString usageText()
{
    return QStringList{
        QStringLiteral("Velmora: dictation, meeting notes and voice notes for Linux."),
        QString(),
        QStringLiteral("Usage:"),
        QStringLiteral("  Velmora              open the app (or bring the running one forward)"),
        QStringLiteral("  Velmora --mcp        read-only MCP server for your AI assistant (stdin/stdout)"),
        QStringLiteral("  Velmora --version    print the version"),
        QStringLiteral("  Velmora --help       print this help"),
        QString(),
        QStringLiteral("More: https://velmora.app"),
    }
        .join(QLatin1Char('\n'));
}

QString versionString()
{
    return QStringLiteral(VELMORA_VERSION);
}

namespace {

void printLine(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

int runApplication(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Velmora"));
    window.resize(920, 640);
    window.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    SystemLog::install();
    switch (mode(arguments)) {
    case Mode::help:
        printLine(usageText());
        return 0;
    case Mode::version:
        printLine(QStringLiteral("Velmora ") + versionString());
        return 0;
    case Mode::mcp:
        qCCritical(Log::app(), "The MCP server is not available in this build");
        return 1;
    case Mode::app:
        break;
    }
    return runApplication(argc, argv);
}

} // namespace VelmoraMain
