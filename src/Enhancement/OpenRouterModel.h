#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One model of the cached model list.
struct OpenRouterModel
{
    QString id;
    QString name;
    std::optional<double> promptPrice;
    std::optional<double> completionPrice;
    std::optional<qint64> contextLength;
    bool supportsReasoning = false;
    std::optional<bool> reasoningMandatory;
    std::optional<QStringList> reasoningEfforts;

    bool operator==(const OpenRouterModel &) const = default;
};

size_t qHash(const OpenRouterModel &model, size_t seed = 0);

// The JSON form of the cache under "openRouter.modelsCache".
namespace OpenRouterModelCoding {
QJsonObject encode(const OpenRouterModel &model);
std::optional<OpenRouterModel> decode(const QJsonObject &object);
// Nothing when a price is not a finite number, which JSON cannot hold.
std::optional<QByteArray> encodeList(const QList<OpenRouterModel> &models);
// Nothing when any record is unreadable.
std::optional<QList<OpenRouterModel>> decodeList(const QByteArray &data);
} // namespace OpenRouterModelCoding
