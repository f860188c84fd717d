/*
 * Turns one input line into at most one JSON-RPC reply line. handle() parses the line, settles
 * malformed and unanswerable input first, then branches on the method name; tool calls go on to
 * callTool(), which checks the name, then the access switch, and only then runs the toolbox.
 * Misuse of the protocol and failed calls become JSON-RPC errors with a code, while a tool's own
 * answer and the notice that access is off travel as ordinary results with an isError flag. The
 * toolbox is held by reference, so it must outlive the server.
 */
#include "Meetings/MCP/MCPServer.h"

#include "Data/Base/DataLog.h"
#include "Support/Settings/UserDefaults.h"

#include <QCoreApplication>

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {

// __cxa_demangle allocates its result with malloc, so the pointer is released with std::free and
// not delete. If demangling fails, the raw type name is used, so the log line still names
// something.
QString typeName(const std::exception &error)
{
    int status = 0;
    const std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : typeid(error).name());
}

QString translated(const char *text)
{
    return QCoreApplication::translate("MCPServer", text);
}

} // namespace

MCPServer::MCPServer(MCPToolbox &tools, QString version, AccessSwitch isEnabled)
    : m_tools(tools)
    , m_version(std::move(version))
    , m_isEnabled(std::move(isEnabled))
{}

MCPServer::AccessSwitch MCPServer::defaultAccessSwitch()
{
    return [] { return UserDefaults::standard().boolValue(QStringLiteral("meetings.mcp")); };
}

// The order matters: initializeResult() offers the first entry when the client asks for a version
// that is not listed.
const QStringList &MCPServer::supportedProtocolVersions()
{
    static const QStringList versions{QStringLiteral("2025-06-18"), QStringLiteral("2025-03-26"),
                                      QStringLiteral("2024-11-05")};
    return versions;
}

QString MCPServer::instructions()
{
    return QStringLiteral(
        "Read-only access to the meetings and notes recorded with Velmora on this computer. Use "
        "search_meetings to find what was said or written (Polish word forms match; it lists "
        "matching notes too), list_meetings and list_notes to browse by date, get_meeting for the "
        "notes and the full transcript, and get_note for a note's text. Cite moments as [mm:ss] "
        "with the meeting title, and notes by their title.");
}

QString MCPServer::storeUnavailableText()
{
    return translated("Nie mogę odczytać spotkań Velmora. Uruchom Velmora na tym komputerze (po "
                      "aktualizacji raz wystarczy) i spróbuj ponownie.");
}

QString MCPServer::accessOffText()
{
    return translated(
        "Włącz dostęp w Velmora: Ustawienia > Spotkania > Dostęp dla asystentów AI (MCP).");
}

QCoro::Task<std::optional<QByteArray>> MCPServer::handle(QByteArray line)
{
    // A blank line is skipped without a reply; passed on to the parser it could be answered as a
    // parse error.
    if (line.trimmed().isEmpty()) {
        co_return std::nullopt;
    }
    const MCPMessage::ParseResult parsed = MCPMessage::parse(line);
    if (std::holds_alternative<MCPMessage::MalformedJSON>(parsed)) {
        co_return MCPMessage::reply(JSONValue(), -32700, QStringLiteral("Parse error"));
    }
    if (const auto *invalid = std::get_if<MCPMessage::InvalidRequest>(&parsed)) {
        co_return MCPMessage::reply(invalid->id, -32600, QStringLiteral("Invalid Request"));
    }
    const auto *message = std::get_if<MCPMessage>(&parsed);
    // An id that is present but null passes this test and gets a reply; only an absent id marks a
    // notification.
    if (!message || !message->id) {
        co_return std::nullopt; // a response, or a notification: nothing runs
    }
    const JSONValue &id = *message->id;
    if (message->method == QLatin1String("initialize")) {
        co_return MCPMessage::reply(id, initializeResult(message->params));
    }
    if (message->method == QLatin1String("ping")) {
        co_return MCPMessage::reply(id, JSONValue::Object{});
    }
    if (message->method == QLatin1String("tools/list")) {
        // With access off the list is empty rather than an error. The switch is asked again for
        // each request, so a change of the setting needs no restart.
        const JSONValue::Array tools = m_isEnabled() ? m_tools.definitions() : JSONValue::Array{};
        co_return MCPMessage::reply(id, JSONValue::Object{{QStringLiteral("tools"), tools}});
    }
    if (message->method == QLatin1String("tools/call")) {
        co_return co_await callTool(id, message->params);
    }
    co_return MCPMessage::reply(id, -32601, QStringLiteral("Method not found: ") + message->method);
}

// Echoes the client's protocol version when it is supported: "2024-11-05" comes back unchanged,
// while "2023-01-01" gets "2025-06-18". A missing or non-string version leaves `requested` empty,
// which is not in the list and so leads to the same fallback.
JSONValue MCPServer::initializeResult(const std::optional<JSONValue> &params) const
{
    QString requested;
    if (params) {
        if (const JSONValue *version = params->member(QStringLiteral("protocolVersion"))) {
            if (const QString *text = version->stringPayload()) {
                requested = *text;
            }
        }
    }
    const QString chosen = supportedProtocolVersions().contains(requested)
                               ? requested
                               : supportedProtocolVersions().first();
    return JSONValue::Object{
        {QStringLiteral("protocolVersion"), chosen},
        {QStringLiteral("capabilities"),
         JSONValue::Object{
             {QStringLiteral("tools"), JSONValue::Object{{QStringLiteral("listChanged"), false}}}}},
        {QStringLiteral("serverInfo"), JSONValue::Object{{QStringLiteral("name"), "velmora"},
                                                         {QStringLiteral("title"), "Velmora"},
                                                         {QStringLiteral("version"), m_version}}},
        {QStringLiteral("instructions"), instructions()},
    };
}

// Both parameters are taken by value, so the coroutine frame owns them for as long as the tool is
// suspended.
QCoro::Task<QByteArray> MCPServer::callTool(JSONValue id, std::optional<JSONValue> params)
{
    const JSONValue *nameValue = params ? params->member(QStringLiteral("name")) : nullptr;
    if (!nameValue || !nameValue->isString()) {
        co_return MCPMessage::reply(id, -32602, QStringLiteral("Missing tool name"));
    }
    const QString name = *nameValue->stringPayload();
    // Checked before the access switch, so an unknown name is a protocol error whether access is
    // on or off.
    if (!m_tools.knows(name)) {
        co_return MCPMessage::reply(id, -32602, QStringLiteral("Unknown tool: ") + name);
    }
    if (!m_isEnabled()) {
        co_return MCPMessage::reply(id, toolResult({accessOffText(), true}));
    }
    std::optional<JSONValue> arguments;
    // `params` holds a value here, since the name was read from it. Without an "arguments" member
    // the optional stays empty and the toolbox decides what that means.
    if (const JSONValue *member = params->member(QStringLiteral("arguments"))) {
        arguments = *member;
    }
    // The two specific exceptions must be caught before std::exception, their common base, or
    // their own replies would never be reached.
    try {
        const MCPToolbox::Result result = co_await m_tools.call(name, arguments);
        co_return MCPMessage::reply(id, toolResult(result));
    } catch (const MCPToolbox::StoreUnavailable &) {
        co_return MCPMessage::reply(id, -32603, storeUnavailableText());
    } catch (const MCPToolbox::UnknownTool &unknown) {
        co_return MCPMessage::reply(id, -32602, QStringLiteral("Unknown tool: ") + unknown.name);
    } catch (const std::exception &error) {
        // The log gets the tool's name and the exception's type, not its what() text; the client
        // gets the same message as for an unavailable store.
        qCCritical(Log::data(), "MCP tool %s failed: %s", qUtf8Printable(name),
                   qUtf8Printable(typeName(error)));
        co_return MCPMessage::reply(id, -32603, storeUnavailableText());
    }
}

JSONValue MCPServer::toolResult(const MCPToolbox::Result &result)
{
    const JSONValue content =
        JSONValue::Object{{QStringLiteral("type"), "text"}, {QStringLiteral("text"), result.text}};
    return JSONValue::Object{{QStringLiteral("content"), JSONValue::Array{content}},
                             {QStringLiteral("isError"), result.isError}};
}
