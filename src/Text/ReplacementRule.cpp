/*
 * Converts replacement rules to and from JSON objects and hashes them. Reading is strict: a member
 * of the wrong type throws before a rule is returned, so a caller gets a whole rule or none.
 */
#include "Text/ReplacementRule.h"

#include "Text/DictionaryData.h"
#include "Text/DictionaryJson.h"

#include "App/Base/AppPaths.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

QUuid decodedId(const QJsonValue &value)
{
    // A missing id yields a new UUID on each read, so reading the same object twice gives rules
    // that compare unequal.
    if (DictionaryJson::isAbsent(value))
        return QUuid::createUuid();
    if (!value.isString())
        throw DictionaryDecodeError("rule id is not a string");
    // QUuid::fromString answers malformed text with a null UUID instead of an error, so the shape
    // is checked beforehand.
    static const QRegularExpression form(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    const QString text = value.toString();
    if (!form.match(text).hasMatch())
        throw DictionaryDecodeError("rule id is not a UUID");
    return QUuid::fromString(text);
}

} // namespace

QJsonObject ReplacementRule::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), AppPaths::idText(id)},
        {QStringLiteral("replacement"), replacement},
        {QStringLiteral("triggers"), QJsonArray::fromStringList(triggers)},
    };
}

ReplacementRule ReplacementRule::fromJson(const QJsonObject &object)
{
    ReplacementRule rule;
    rule.id = decodedId(object.value(QLatin1String("id")));
    rule.replacement = DictionaryJson::string(object.value(QLatin1String("replacement")), QString(),
                                              "replacement");
    rule.triggers =
        DictionaryJson::strings(object.value(QLatin1String("triggers")), QStringList(), "triggers");
    return rule;
}

// Covers the same three fields as operator==, so equal rules hash alike.
size_t qHash(const ReplacementRule &rule, size_t seed) noexcept
{
    return qHashMulti(seed, rule.id, rule.triggers, rule.replacement);
}
