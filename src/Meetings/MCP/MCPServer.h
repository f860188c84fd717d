#pragma once

#include "Meetings/MCP/MCPMessage.h"
#include "Meetings/MCP/MCPToolbox.h"

#include <QCoroTask>

#include <functional>
#include <optional>

// The protocol endpoint: one input line in, at most one reply line out.
// Keeps no per-client state; every line is answered on its own.
class MCPServer
{
public:
    using AccessSwitch = std::function<bool()>;

    MCPServer(MCPToolbox &tools, QString version, AccessSwitch isEnabled = defaultAccessSwitch());

    // Reads "meetings.mcp" from the application's settings at every call.
    static AccessSwitch defaultAccessSwitch();
    static const QStringList &supportedProtocolVersions();
    static QString instructions();
    static QString storeUnavailableText();
    static QString accessOffText();

    QCoro::Task<std::optional<QByteArray>> handle(QByteArray line);

private:
    JSONValue initializeResult(const std::optional<JSONValue> &params) const;
    QCoro::Task<QByteArray> callTool(JSONValue id, std::optional<JSONValue> params);
    static JSONValue toolResult(const MCPToolbox::Result &result);

    MCPToolbox &m_tools;
    QString m_version;
    AccessSwitch m_isEnabled;
};
