#include "Meetings/MCP/MCPServing.h"

#include "App/Base/AppPaths.h"
#include "App/Base/AppTranslations.h"
#include "App/Base/Log.h"
#include "Meetings/MCP/MCPServer.h"
#include "Meetings/MCP/MCPStandardIO.h"
#include "Meetings/MCP/MCPTools.h"
#include "Meetings/MCP/MeetingLibraryReader.h"
#include "Support/Clock/LocalTimeZone.h"
#include "Support/Settings/UserDefaults.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimeZone>

#include <thread>

namespace MCPServing {
namespace {

// Answers one line; nothing that goes wrong inside may stop the serving.
QCoro::Task<std::optional<QByteArray>> answer(MCPServer &server, QByteArray line)
{
    try {
        auto handling = server.handle(std::move(line));
        co_return co_await handling;
    } catch (const std::exception &error) {
        qCCritical(Log::app(), "MCP request failed: %s", error.what());
        co_return MCPMessage::internalErrorLine();
    }
}

} // namespace

int run(int argc, char *argv[], const char *version)
{
    MCPStandardIO &io = MCPStandardIO::shared(); // before anything can print
    QCoreApplication application(argc, argv);
    // The access and error texts the assistant relays are in the user's language.
    AppTranslations::install(application, UserDefaults::standard(),
                             QProcessEnvironment::systemEnvironment());
    MeetingLibraryReader reader(AppPaths::storeURL(), AppPaths::searchIndexURL());
    MCPTools tools(reader, localTimeZone());
    MCPServer server(tools, QString::fromUtf8(version));

    // One line at a time, each answered before the next is read, so replies
    // leave in request order; the main thread only runs the event loop.
    std::thread serving([&io, &server] {
        qCInfo(Log::app(), "MCP server started");
        while (const std::optional<QByteArray> line = io.nextLine()) {
            const std::optional<QByteArray> reply = QCoro::waitFor(answer(server, *line));
            if (reply) {
                io.write(*reply);
            }
        }
        qCInfo(Log::app(), "MCP server stopped: input closed");
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    const int status = QCoreApplication::exec();
    serving.join();
    return status;
}

} // namespace MCPServing
