/*
 * Converts model records to and from the JSON kept in the settings, and hashes them. Optional
 * fields are left out of the JSON when unset and come back unset, so a record survives the round
 * trip. Reading is strict: a field of the wrong type rejects its record, and one rejected record
 * rejects the whole list, so a caller gets either the complete list or nothing.
 */
#include "Enhancement/OpenRouterModel.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

size_t qHash(const OpenRouterModel &model, size_t seed)
{
    // Each optional is folded to a default, so an unset price and a price of -1 hash alike. That
    // only causes a collision, which operator== resolves; equal models still get equal hashes, as
    // QHash needs. A field added to the struct may be left out here but must not be hashed if
    // equality ignores it.
    return qHashMulti(seed, model.id, model.name, model.promptPrice.value_or(-1),
                      model.completionPrice.value_or(-1), model.contextLength.value_or(-1),
                      model.supportsReasoning, model.reasoningMandatory.value_or(false),
                      model.reasoningEfforts.value_or(QStringList()));
}

namespace OpenRouterModelCoding {

QJsonObject encode(const OpenRouterModel &model)
{
    QJsonObject object{{QStringLiteral("id"), model.id}, {QStringLiteral("name"), model.name}};
    if (model.promptPrice) {
        object.insert(QStringLiteral("promptPrice"), *model.promptPrice);
    }
    if (model.completionPrice) {
        object.insert(QStringLiteral("completionPrice"), *model.completionPrice);
    }
    if (model.contextLength) {
        object.insert(QStringLiteral("contextLength"), *model.contextLength);
    }
    object.insert(QStringLiteral("supportsReasoning"), model.supportsReasoning);
    if (model.reasoningMandatory) {
        object.insert(QStringLiteral("reasoningMandatory"), *model.reasoningMandatory);
    }
    // An empty list is written as [] and stays distinct from an unset one, whose key is missing.
    if (model.reasoningEfforts) {
        object.insert(QStringLiteral("reasoningEfforts"),
                      QJsonArray::fromStringList(*model.reasoningEfforts));
    }
    return object;
}

namespace {

// A missing key and an explicit null both count as unset, not as an error.
bool absent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

bool isInteger(const QJsonValue &value)
{
    const double d = value.toDouble();
    return value.isDouble() && std::isfinite(d) && d == std::floor(d);
}

// An empty result alone would look like an unset field to decode(), so a wrong type is also
// reported through `failed`.
std::optional<QStringList> strings(const QJsonValue &value, bool &failed)
{
    if (!value.isArray()) {
        failed = true;
        return std::nullopt;
    }
    QStringList list;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString()) {
            failed = true;
            return std::nullopt;
        }
        list.append(element.toString());
    }
    return list;
}

} // namespace

std::optional<OpenRouterModel> decode(const QJsonObject &object)
{
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue supports = object.value(QLatin1String("supportsReasoning"));
    // These three fields are required; encode() always writes them.
    if (!id.isString() || !name.isString() || !supports.isBool()) {
        return std::nullopt;
    }
    OpenRouterModel model;
    model.id = id.toString();
    model.name = name.toString();
    model.supportsReasoning = supports.toBool();
    bool failed = false;
    // The lambda cannot return from decode() itself, so it records a wrong type in `failed`, which
    // is checked once the remaining fields are read.
    auto readPrice = [&](const char *key, std::optional<double> &into) {
        const QJsonValue v = object.value(QLatin1String(key));
        if (absent(v)) {
            return;
        }
        if (!v.isDouble()) {
            failed = true;
            return;
        }
        into = v.toDouble();
    };
    readPrice("promptPrice", model.promptPrice);
    readPrice("completionPrice", model.completionPrice);
    if (const QJsonValue v = object.value(QLatin1String("contextLength")); !absent(v)) {
        if (!isInteger(v)) {
            return std::nullopt;
        }
        model.contextLength = static_cast<qint64>(v.toDouble());
    }
    if (const QJsonValue v = object.value(QLatin1String("reasoningMandatory")); !absent(v)) {
        if (!v.isBool()) {
            return std::nullopt;
        }
        model.reasoningMandatory = v.toBool();
    }
    if (const QJsonValue v = object.value(QLatin1String("reasoningEfforts")); !absent(v)) {
        model.reasoningEfforts = strings(v, failed);
    }
    if (failed) {
        return std::nullopt;
    }
    return model;
}

std::optional<QByteArray> encodeList(const QList<OpenRouterModel> &models)
{
    QJsonArray array;
    for (const OpenRouterModel &model : models) {
        // encode() does not check prices, so it has to happen before the record is added. An unset
        // price counts as 0 and passes.
        if (!std::isfinite(model.promptPrice.value_or(0)) ||
            !std::isfinite(model.completionPrice.value_or(0))) {
            return std::nullopt;
        }
        array.append(encode(model));
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// An empty array is valid and gives an empty list, while empty or malformed data gives nothing;
// callers that care must tell the two apart.
std::optional<QList<OpenRouterModel>> decodeList(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    QList<OpenRouterModel> models;
    for (const QJsonValue &element : document.array()) {
        if (!element.isObject()) {
            return std::nullopt;
        }
        auto model = decode(element.toObject());
        if (!model) {
            return std::nullopt;
        }
        models.append(std::move(*model));
    }
    return models;
}

} // namespace OpenRouterModelCoding
