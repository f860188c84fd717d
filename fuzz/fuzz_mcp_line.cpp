// Feeds arbitrary bytes to the line codec and the server's dispatch: every
// line must get at most one reply line, which must itself parse, and nothing
// may crash.
#include "Meetings/MCP/MCPMessage.h"
#include "Meetings/MCP/MCPServer.h"

#include "FuzzFiles.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cstdint>
#include <cstdlib>

namespace {

class EchoTools : public MCPToolbox
{
public:
    JSONValue::Array definitions() const override { return {JSONValue("list_meetings")}; }
    bool knows(const QString &name) const override
    {
        return name == QLatin1String("list_meetings");
    }
    QCoro::Task<Result> call(QString name, std::optional<JSONValue> arguments) override;
};

// Defined out of line: clang 14 cannot emit an inline coroutine here.
QCoro::Task<MCPToolbox::Result> EchoTools::call(QString name, std::optional<JSONValue> arguments)
{
    const auto written = arguments ? arguments->write() : std::nullopt;
    co_return Result{name + QString::fromUtf8(written.value_or(QByteArray())), false};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureFuzzApplication();
    static EchoTools tools;
    static MCPServer server(tools, QStringLiteral("fuzz"), [] { return true; });

    const QByteArray line(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    MCPMessage::parse(line);
    const std::optional<QByteArray> reply = QCoro::waitFor(server.handle(line));
    if (reply) {
        if (reply->contains('\n') || !JSONValue::read(*reply)) {
            std::abort();
        }
    }
    return 0;
}
