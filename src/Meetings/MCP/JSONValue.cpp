/*
 * Converts between JSON text and a tree of typed values, with Qt's JSON classes as the step in
 * between. Reading parses the text and then copies the Qt tree recursively; writing builds a Qt
 * tree recursively and serialises it, and one value that cannot be expressed makes the whole write
 * yield nothing. Integers and doubles stay separate kinds on the way in, and the lookups here
 * report a wrong kind as an absent value.
 */
#include "Meetings/MCP/JSONValue.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

const JSONValue *JSONValue::member(const QString &key) const
{
    const Object *object = objectPayload();
    if (!object) {
        return nullptr;
    }
    const auto it = object->find(key);
    // The pointer leads into this value's own map, so it must not be used after this value is
    // destroyed or assigned anew.
    return it == object->end() ? nullptr : &it->second;
}

std::optional<qint64> JSONValue::intValue() const
{
    if (const auto *value = std::get_if<qint64>(&m_value)) {
        return *value;
    }
    if (const auto *value = std::get_if<double>(&m_value)) {
        // The range check comes before the cast because converting a double that does not fit in
        // 64 bits is undefined. So 3.0 gives 3, while 3.5, infinity and 1e15 itself give nothing.
        if (std::isfinite(*value) && std::trunc(*value) == *value && std::fabs(*value) < 1e15) {
            return static_cast<qint64>(*value);
        }
    }
    return std::nullopt;
}

std::optional<JSONValue> JSONValue::read(const QByteArray &utf8)
{
    // Qt reads only arrays and objects at the top level: wrap the text in an
    // array and accept it only when that array holds exactly one value.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson('[' + utf8 + ']', &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    const QJsonArray wrapper = document.array();
    // Blank text becomes an empty array and "1,2" becomes an array of two; both parse without
    // error and are turned away only here.
    if (wrapper.size() != 1) {
        return std::nullopt;
    }
    return fromQt(wrapper.first());
}

JSONValue JSONValue::fromQt(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return JSONValue(value.toBool());
    case QJsonValue::Double: {
        // Qt keeps integers that fit in 64 bits as integers.
        const QCborValue number = QCborValue::fromJsonValue(value);
        if (number.isInteger()) {
            return JSONValue(number.toInteger());
        }
        return JSONValue(value.toDouble());
    }
    case QJsonValue::String:
        return JSONValue(value.toString());
    case QJsonValue::Array: {
        Array array;
        for (const QJsonValue &item : value.toArray()) {
            array.push_back(fromQt(item));
        }
        return JSONValue(std::move(array));
    }
    case QJsonValue::Object: {
        Object object;
        const QJsonObject source = value.toObject();
        for (auto it = source.begin(); it != source.end(); ++it) {
            object.insert_or_assign(it.key(), fromQt(it.value()));
        }
        return JSONValue(std::move(object));
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return JSONValue();
}

std::optional<QJsonValue> JSONValue::toQt() const
{
    struct Visitor
    {
        std::optional<QJsonValue> operator()(const Null &) const { return QJsonValue(); }
        std::optional<QJsonValue> operator()(bool value) const { return QJsonValue(value); }
        std::optional<QJsonValue> operator()(qint64 value) const { return QJsonValue(value); }
        std::optional<QJsonValue> operator()(double value) const
        {
            // JSON has no form for infinity or NaN, and Qt would write null in their place;
            // failing here keeps the loss from going unnoticed.
            if (!std::isfinite(value)) {
                return std::nullopt;
            }
            return QJsonValue(value);
        }
        std::optional<QJsonValue> operator()(const QString &value) const
        {
            return QJsonValue(value);
        }
        std::optional<QJsonValue> operator()(const Array &array) const
        {
            QJsonArray result;
            for (const JSONValue &item : array) {
                auto converted = item.toQt();
                // A failure deep in the tree travels up through each enclosing array or object, so
                // no partial result is returned.
                if (!converted) {
                    return std::nullopt;
                }
                result.append(*converted);
            }
            return QJsonValue(result);
        }
        std::optional<QJsonValue> operator()(const Object &object) const
        {
            QJsonObject result;
            for (const auto &[key, item] : object) {
                auto converted = item.toQt();
                if (!converted) {
                    return std::nullopt;
                }
                result.insert(key, *converted);
            }
            return QJsonValue(result);
        }
    };
    return std::visit(Visitor{}, m_value);
}

std::optional<QByteArray> JSONValue::write() const
{
    const auto converted = toQt();
    if (!converted) {
        return std::nullopt;
    }
    // Compact, keys sorted, "/" unescaped, non-ASCII as UTF-8, control
    // characters escaped: one line whatever the content.
    QJsonArray wrapper{*converted};
    QByteArray text = QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
    // Cuts off the brackets of the wrapper, which is there so that a plain value can be written
    // too: 5 is serialised as "[5]", three bytes, and the one byte from position 1 remains.
    return text.mid(1, text.size() - 2);
}
