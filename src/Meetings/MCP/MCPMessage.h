#pragma once

#include "Meetings/MCP/JSONValue.h"

#include <QByteArray>

#include <optional>
#include <variant>

// One incoming JSON-RPC request or notification, and the encoding of the
// server's reply lines.
struct MCPMessage
{
    std::optional<JSONValue> id; // absent for a notification; may hold null
    QString method;
    std::optional<JSONValue> params;

    bool operator==(const MCPMessage &) const = default;

    struct InvalidRequest
    {
        JSONValue id;
        bool operator==(const InvalidRequest &) const = default;
    };
    struct MalformedJSON
    {
        bool operator==(const MalformedJSON &) const = default;
    };
    struct Ignored // a response to a request this server never sends
    {
        bool operator==(const Ignored &) const = default;
    };
    using ParseResult = std::variant<MCPMessage, Ignored, InvalidRequest, MalformedJSON>;

    static ParseResult parse(const QByteArray &line);

    static QByteArray reply(const JSONValue &id, const JSONValue &result);
    static QByteArray reply(const JSONValue &id, qint64 errorCode, const QString &message);

    // Sent in place of a reply that cannot be encoded.
    static QByteArray internalErrorLine();

private:
    static QByteArray line(const JSONValue &value);
};
