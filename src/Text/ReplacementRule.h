#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

// One replacement rule of the user dictionary: any of the heard triggers is
// replaced by the text the user wants.
struct ReplacementRule
{
    QUuid id = QUuid::createUuid();
    QStringList triggers;
    QString replacement;

    bool operator==(const ReplacementRule &) const = default;

    // Members "id" (upper-case UUID), "replacement" and "triggers".
    QJsonObject toJson() const;
    // Absent or null members take their defaults (a fresh id); a member of
    // the wrong type or an id that is no UUID throws DictionaryDecodeError.
    static ReplacementRule fromJson(const QJsonObject &object);
};

size_t qHash(const ReplacementRule &rule, size_t seed = 0) noexcept;
