/*
 * Drives MCPServer one input line at a time and checks the reply line, or that there is none. The
 * fixture wires the server to a fake tool set and to a flag that stands for the user's access
 * switch; each test sends JSON text, then looks at the answer and at the calls the fake recorded.
 * Protocol errors, tool failures and refused access take different shapes in the reply, and the
 * tests keep them apart.
 */
#include "Meetings/MCP/MCPServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// A tool set that records its calls and answers as it is told.
class FakeToolbox : public MCPToolbox
{
public:
    enum class Behaviour { answer, storeUnavailable, unknownTool, storeError };

    JSONValue::Array definitions() const override
    {
        return {JSONValue(JSONValue::Object{{"name", "list_meetings"}})};
    }
    bool knows(const QString &name) const override
    {
        return name == QLatin1String("list_meetings");
    }
    // The call is recorded before the behaviour is looked at, so failing calls are listed too.
    // Since this is a coroutine, an exception thrown here reaches whoever awaits the task, not the
    // plain call.
    QCoro::Task<Result> call(QString name, std::optional<JSONValue> arguments) override
    {
        calls.push_back({name, arguments});
        switch (behaviour) {
        case Behaviour::storeUnavailable:
            throw StoreUnavailable();
        case Behaviour::unknownTool:
            // Names a tool other than the one called, so a test can tell that the reply's text
            // comes from the exception and not from the request.
            throw UnknownTool(QStringLiteral("other"));
        case Behaviour::storeError:
            throw std::runtime_error("disk I/O error");
        case Behaviour::answer:
            break;
        }
        co_return Result{QStringLiteral("- Spotkanie"), false};
    }

    Behaviour behaviour = Behaviour::answer;
    std::vector<std::pair<QString, std::optional<JSONValue>>> calls;
};

class MCPServerTest : public ::testing::Test
{
protected:
    std::optional<QByteArray> send(const char *line)
    {
        // Runs the event loop until the coroutine is done. An empty optional means the server has
        // nothing to send back.
        return QCoro::waitFor(server.handle(QByteArray(line)));
    }
    // For lines that must be answered. With no answer the test is marked as failed and an empty
    // object is returned, so later lookups yield defaults.
    QJsonObject reply(const char *line)
    {
        const auto answer = send(line);
        EXPECT_TRUE(answer.has_value()) << line;
        return QJsonDocument::fromJson(answer.value_or(QByteArray())).object();
    }

    // The tools and the flag are declared before the server, which is handed both in its
    // initializer: they are constructed first and destroyed last.
    FakeToolbox tools;
    bool enabled = true;
    // The lambda captures the fixture and not the value, so a test can flip the flag on a running
    // server.
    MCPServer server{tools, QStringLiteral("1.2.3"), [this] { return enabled; }};
};

TEST_F(MCPServerTest, BlankLinesNotificationsAndResponsesGetNoReply)
{
    // The tools/call line names a known tool but has no id, which makes it a notification: it gets
    // no reply and, as the empty call list shows, does not run the tool either.
    for (const char *line :
         {"", " \t ", R"({"method":"tools/call","params":{"name":"list_meetings"}})",
          R"({"jsonrpc":"2.0","method":"notifications/initialized"})", R"({"id":1,"result":{}})"}) {
        EXPECT_FALSE(send(line).has_value()) << line;
    }
    EXPECT_TRUE(tools.calls.empty());
}

TEST_F(MCPServerTest, ProtocolErrorsCarryTheirCodes)
{
    struct Case
    {
        const char *line;
        int code;
        QString message;
        QJsonValue id;
    };
    // The id is echoed even when the method is unusable, as with 7. A batch gets a null id,
    // although the request inside it has one.
    const Case cases[] = {
        {"x", -32700, "Parse error", QJsonValue()},
        {R"([{"id":1,"method":"ping"}])", -32600, "Invalid Request", QJsonValue()},
        {R"({"id":7,"method":5})", -32600, "Invalid Request", 7},
        {R"({"id":4,"method":"resources/list"})", -32601, "Method not found: resources/list", 4},
        {R"({"id":5,"method":"tools/call"})", -32602, "Missing tool name", 5},
        {R"({"id":5,"method":"tools/call","params":[1]})", -32602, "Missing tool name", 5},
        {R"({"id":5,"method":"tools/call","params":{"name":3}})", -32602, "Missing tool name", 5},
        {R"({"id":6,"method":"tools/call","params":{"name":"drop_tables"}})", -32602,
         "Unknown tool: drop_tables", 6},
    };
    for (const Case &c : cases) {
        const QJsonObject answer = reply(c.line);
        EXPECT_EQ(answer.value("error").toObject().value("code").toInt(), c.code) << c.line;
        EXPECT_EQ(answer.value("error").toObject().value("message").toString(), c.message);
        EXPECT_EQ(answer.value("id"), c.id) << c.line;
        EXPECT_EQ(answer.value("jsonrpc").toString(), "2.0");
    }
}

TEST_F(MCPServerTest, InitializeAnswersASupportedRevision)
{
    struct Case
    {
        const char *line;
        const char *revision;
    };
    // A known revision is answered with itself. An unknown one, a number and a missing member all
    // lead to 2025-06-18.
    const Case cases[] = {
        {R"({"id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05"}})",
         "2024-11-05"},
        {R"({"id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26"}})",
         "2025-03-26"},
        {R"({"id":1,"method":"initialize","params":{"protocolVersion":"1999-01-01"}})",
         "2025-06-18"},
        {R"({"id":1,"method":"initialize","params":{"protocolVersion":5}})", "2025-06-18"},
        {R"({"id":1,"method":"initialize"})", "2025-06-18"},
    };
    for (const Case &c : cases) {
        const QJsonObject result = reply(c.line).value("result").toObject();
        EXPECT_EQ(result.value("protocolVersion").toString(), c.revision) << c.line;
        EXPECT_EQ(result.value("serverInfo").toObject().value("version").toString(), "1.2.3");
        EXPECT_EQ(result.value("serverInfo").toObject().value("name").toString(), "velmora");
        // The default of true makes a missing listChanged member fail here instead of passing for
        // false.
        EXPECT_FALSE(result.value("capabilities")
                         .toObject()
                         .value("tools")
                         .toObject()
                         .value("listChanged")
                         .toBool(true));
        EXPECT_TRUE(result.value("instructions").toString().startsWith("Read-only access"));
    }
    // A second initialize is answered like the first, byte for byte.
    EXPECT_EQ(send(R"({"id":1,"method":"initialize"})"), send(R"({"id":1,"method":"initialize"})"));
}

TEST_F(MCPServerTest, PingAnswersAnEmptyObject)
{
    EXPECT_EQ(send(R"({"id":3,"method":"ping"})").value(),
              QByteArray(R"({"id":3,"jsonrpc":"2.0","result":{}})"));
}

TEST_F(MCPServerTest, AccessSwitchIsReadAtEveryToolRequest)
{
    // Changed after the server was built: the switch has to be read at the request, not once at
    // construction.
    enabled = false;
    EXPECT_TRUE(reply(R"({"id":1,"method":"tools/list"})")["result"]
                    .toObject()["tools"]
                    .toArray()
                    .isEmpty());
    const QJsonObject off =
        reply(R"({"id":2,"method":"tools/call","params":{"name":"list_meetings"}})")["result"]
            .toObject();
    // Access being off is reported as a tool result with isError set, not as a protocol error, and
    // the tool set is not called.
    EXPECT_TRUE(off.value("isError").toBool());
    EXPECT_EQ(off["content"][0]["text"].toString(), MCPServer::accessOffText());
    EXPECT_TRUE(tools.calls.empty());
    // An unknown name is reported even while access is off.
    EXPECT_EQ(reply(R"({"id":3,"method":"tools/call","params":{"name":"nope"}})")["error"]
                  .toObject()["code"]
                  .toInt(),
              -32602);

    enabled = true;
    EXPECT_EQ(
        reply(R"({"id":4,"method":"tools/list"})")["result"].toObject()["tools"].toArray().size(),
        1);
}

TEST_F(MCPServerTest, ToolCallPassesArgumentsAndWrapsTheResult)
{
    const QJsonObject answer = reply(
        R"({"id":"c","method":"tools/call","params":{"name":"list_meetings","arguments":{"limit":2}}})");
    EXPECT_EQ(answer["result"]["content"][0]["type"].toString(), "text");
    EXPECT_EQ(answer["result"]["content"][0]["text"].toString(), "- Spotkanie");
    EXPECT_FALSE(answer["result"]["isError"].toBool(true));
    // Stops the test here if the count is wrong, because the next line indexes the list.
    ASSERT_EQ(tools.calls.size(), 1u);
    EXPECT_EQ(tools.calls[0].second, JSONValue(JSONValue::Object{{"limit", JSONValue(2)}}));

    reply(R"({"id":"d","method":"tools/call","params":{"name":"list_meetings"}})");
    // Left-out arguments arrive as an empty optional, not as an empty object.
    EXPECT_FALSE(tools.calls[1].second.has_value());
}

TEST_F(MCPServerTest, ToolFailuresBecomeErrorReplies)
{
    struct Case
    {
        FakeToolbox::Behaviour behaviour;
        int code;
        QString message;
    };
    // Both store failures give the same general text, so the "disk I/O error" of the exception
    // does not reach the client.
    const Case cases[] = {
        {FakeToolbox::Behaviour::storeUnavailable, -32603, MCPServer::storeUnavailableText()},
        {FakeToolbox::Behaviour::storeError, -32603, MCPServer::storeUnavailableText()},
        {FakeToolbox::Behaviour::unknownTool, -32602, "Unknown tool: other"},
    };
    for (const Case &c : cases) {
        tools.behaviour = c.behaviour;
        const QJsonObject answer =
            reply(R"({"id":9,"method":"tools/call","params":{"name":"list_meetings"}})");
        EXPECT_EQ(answer["error"]["code"].toInt(), c.code);
        EXPECT_EQ(answer["error"]["message"].toString(), c.message);
        EXPECT_EQ(answer["id"].toInt(), 9);
    }
    // The server keeps answering after failures.
    EXPECT_TRUE(send(R"({"id":10,"method":"ping"})").has_value());
}

} // namespace
