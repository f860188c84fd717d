/*
 * Each reader tests isAbsent first, then the JSON type, and sends a mismatch to wrongType, which
 * throws and so ends the read.
 */
#include "Text/DictionaryJson.h"

#include "Text/DictionaryData.h"

#include <QJsonArray>

#include <cmath>
#include <limits>
#include <string>

namespace DictionaryJson {

namespace {

[[noreturn]] void wrongType(const char *member)
{
    throw DictionaryDecodeError(std::string("member \"") + member + "\" has the wrong type");
}

} // namespace

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

QString string(const QJsonValue &value, const QString &fallback, const char *member)
{
    if (isAbsent(value))
        return fallback;
    if (!value.isString())
        wrongType(member);
    return value.toString();
}

QStringList strings(const QJsonValue &value, const QStringList &fallback, const char *member)
{
    if (isAbsent(value))
        return fallback;
    if (!value.isArray())
        wrongType(member);
    QStringList list;
    for (const QJsonValue element : value.toArray()) {
        // One element of another type, null included, rejects the whole list instead of being
        // skipped.
        if (!element.isString())
            wrongType(member);
        list.append(element.toString());
    }
    return list;
}

int integer(const QJsonValue &value, int fallback, const char *member)
{
    if (isAbsent(value))
        return fallback;
    const double number = value.toDouble();
    if (!value.isDouble() || std::floor(number) != number ||
        number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        wrongType(member);
    return int(number);
}

} // namespace DictionaryJson
