#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <map>
#include <optional>
#include <variant>
#include <vector>

// A generic JSON value: the message model of the assistant server.
class JSONValue
{
public:
    using Array = std::vector<JSONValue>;
    using Object = std::map<QString, JSONValue>;
    struct Null
    {
        bool operator==(const Null &) const = default;
    };

    JSONValue() = default; // null
    JSONValue(bool value)
        : m_value(value)
    {}
    JSONValue(qint64 value)
        : m_value(value)
    {}
    JSONValue(int value)
        : m_value(static_cast<qint64>(value))
    {}
    JSONValue(double value)
        : m_value(value)
    {}
    JSONValue(QString value)
        : m_value(std::move(value))
    {}
    JSONValue(const char *value)
        : m_value(QString::fromUtf8(value))
    {}
    JSONValue(Array value)
        : m_value(std::move(value))
    {}
    JSONValue(Object value)
        : m_value(std::move(value))
    {}

    bool isNull() const { return std::holds_alternative<Null>(m_value); }
    bool isBool() const { return std::holds_alternative<bool>(m_value); }
    bool isInt() const { return std::holds_alternative<qint64>(m_value); }
    bool isDouble() const { return std::holds_alternative<double>(m_value); }
    bool isString() const { return std::holds_alternative<QString>(m_value); }
    bool isArray() const { return std::holds_alternative<Array>(m_value); }
    bool isObject() const { return std::holds_alternative<Object>(m_value); }

    const bool *boolPayload() const { return std::get_if<bool>(&m_value); }
    const QString *stringPayload() const { return std::get_if<QString>(&m_value); }
    const Array *arrayPayload() const { return std::get_if<Array>(&m_value); }
    const Object *objectPayload() const { return std::get_if<Object>(&m_value); }

    // The member `key` of an object; nothing for other kinds or a missing key.
    const JSONValue *member(const QString &key) const;

    // An integer, also from a double without fraction below 1e15 in size.
    std::optional<qint64> intValue() const;

    // Reads one JSON value (any kind at top level); nothing when the text
    // is not exactly one JSON value.
    static std::optional<JSONValue> read(const QByteArray &utf8);
    // Compact JSON with sorted keys; nothing when a double is not finite.
    std::optional<QByteArray> write() const;

    bool operator==(const JSONValue &other) const = default;

private:
    static JSONValue fromQt(const QJsonValue &value);
    std::optional<QJsonValue> toQt() const;

    std::variant<Null, bool, qint64, double, QString, Array, Object> m_value = Null{};
};
