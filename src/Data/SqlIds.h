#pragma once

#include <QList>
#include <QString>
#include <QUuid>

// Identifiers as the store keeps them: canonical upper-case text.
namespace SqlIds {

QString text(const QUuid &id);
// A JSON array of identifier texts, bound as one parameter and read in SQL
// through json_each().
QString jsonList(const QList<QUuid> &ids);

} // namespace SqlIds
