#include "Meetings/MCP/MCPServing.h"

#include "App/AppPaths.h"
#include "App/Log.h"
#include "Meetings/MCP/MCPServer.h"
#include "Meetings/MCP/MCPStandardIO.h"
#include "Meetings/MCP/MCPTools.h"
#include "Meetings/MCP/MeetingLibraryReader.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimeZone>

#include <thread>

namespace MCPServing {

int run(int argc, char *argv[], const char *version)
{
    MCPStandardIO &io = MCPStandardIO::shared(); // before anything can print
    QCoreApplication application(argc, argv);
    MeetingLibraryReader reader(AppPaths::storeURL(), AppPaths::searchIndexURL());
    MCPTools tools(reader, QTimeZone::systemTimeZone());
    MCPServer server(tools, QString::fromUtf8(version));

    // One line at a time, each answered before the next is read, so replies
    // leave in request order; the main thread only runs the event loop.
    std::thread serving([&io, &server] {
        qCInfo(Log::app(), "MCP server started");
        while (const std::optional<QByteArray> line = io.nextLine()) {
            const std::optional<QByteArray> reply = QCoro::waitFor(server.handle(*line));
            if (reply) {
                io.write(*reply);
            }
        }
        qCInfo(Log::app(), "MCP server stopped: input closed");
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                                  Qt::QueuedConnection);
    });
    const int status = QCoreApplication::exec();
    serving.join();
    return status;
}

} // namespace MCPServing
