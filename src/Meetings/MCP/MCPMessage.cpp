/*
 * Sorts one line of JSON-RPC input into a message, an ignorable answer, an invalid request or
 * malformed JSON, and builds the lines that go back. Both kinds of reply pass through one writer,
 * which puts a fixed error line in place of a reply that cannot be written.
 */
#include "Meetings/MCP/MCPMessage.h"

MCPMessage::ParseResult MCPMessage::parse(const QByteArray &line)
{
    const std::optional<JSONValue> value = JSONValue::read(line);
    if (!value) {
        return MalformedJSON{};
    }
    if (!value->isObject()) {
        return InvalidRequest{JSONValue()};
    }
    const JSONValue *method = value->member(QStringLiteral("method"));
    const JSONValue *id = value->member(QStringLiteral("id"));
    if (method && method->isString()) {
        MCPMessage message;
        message.method = *method->stringPayload();
        // The id is set only when the member exists; an explicit null counts as existing.
        if (id) {
            message.id = *id;
        }
        if (const JSONValue *params = value->member(QStringLiteral("params"))) {
            message.params = *params;
        }
        return message;
    }
    // An object with a result or error but no method is itself an answer, so it is not reported as
    // invalid. If a method of the wrong kind is present, it is.
    if (!method &&
        (value->member(QStringLiteral("result")) || value->member(QStringLiteral("error")))) {
        return Ignored{};
    }
    return InvalidRequest{id ? *id : JSONValue()};
}

QByteArray MCPMessage::reply(const JSONValue &id, const JSONValue &result)
{
    return line(JSONValue::Object{
        {QStringLiteral("jsonrpc"), JSONValue("2.0")},
        {QStringLiteral("id"), id},
        {QStringLiteral("result"), result},
    });
}

QByteArray MCPMessage::reply(const JSONValue &id, qint64 errorCode, const QString &message)
{
    const JSONValue error = JSONValue::Object{
        {QStringLiteral("code"), JSONValue(errorCode)},
        {QStringLiteral("message"), JSONValue(message)},
    };
    return line(JSONValue::Object{
        {QStringLiteral("jsonrpc"), JSONValue("2.0")},
        {QStringLiteral("id"), id},
        {QStringLiteral("error"), error},
    });
}

QByteArray MCPMessage::internalErrorLine()
{
    return QByteArrayLiteral(
        R"({"error":{"code":-32603,"message":"Internal error"},"id":null,"jsonrpc":"2.0"})");
}

QByteArray MCPMessage::line(const JSONValue &value)
{
    // Writing fails when the reply holds a double that is not finite; the line sent instead has a
    // null id, not the id of the request.
    return value.write().value_or(internalErrorLine());
}
