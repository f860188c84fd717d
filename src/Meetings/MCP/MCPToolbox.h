#pragma once

#include "Meetings/MCP/JSONValue.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

// What the server needs of its tool set: the definitions it lists and the
// call it runs. The real set is MCPTools; tests hand in their own.
class MCPToolbox
{
public:
    struct Result
    {
        QString text;
        bool isError = false;
        bool operator==(const Result &) const = default;
    };

    // The store cannot be opened read-only.
    struct StoreUnavailable : std::runtime_error
    {
        StoreUnavailable()
            : std::runtime_error("store unavailable")
        {}
    };
    // A tool name outside the catalogue.
    struct UnknownTool : std::runtime_error
    {
        explicit UnknownTool(QString toolName)
            : std::runtime_error("unknown tool")
            , name(std::move(toolName))
        {}
        QString name;
    };

    virtual ~MCPToolbox() = default;
    virtual JSONValue::Array definitions() const = 0;
    virtual bool knows(const QString &name) const = 0;
    virtual QCoro::Task<Result> call(QString name, std::optional<JSONValue> arguments) = 0;
};
