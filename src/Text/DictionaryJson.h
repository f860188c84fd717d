#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

// Typed reading of dictionary members: absent or null gives the fallback,
// any other type throws DictionaryDecodeError naming the member.
namespace DictionaryJson {

bool isAbsent(const QJsonValue &value);
QString string(const QJsonValue &value, const QString &fallback, const char *member);
QStringList strings(const QJsonValue &value, const QStringList &fallback, const char *member);
int integer(const QJsonValue &value, int fallback, const char *member);

} // namespace DictionaryJson
