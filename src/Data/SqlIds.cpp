/*
 * Writes ids as upper-case text without braces, and packs lists of them into compact JSON, "[]"
 * for an empty list.
 */
#include "Data/SqlIds.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace SqlIds {

QString text(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString jsonList(const QList<QUuid> &ids)
{
    QJsonArray array;
    for (const QUuid &id : ids) {
        array.append(text(id));
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace SqlIds
