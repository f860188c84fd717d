#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

// The marker a deletion leaves behind. Nothing in the program reads them.
struct Tombstone
{
    enum class Entity { note, meeting, dictation };

    QString kind;
    QUuid entityID = QUuid::createUuid();
    QDateTime deletedAt;
    QString deviceID;

    static Tombstone of(Entity entity, const QUuid &id, const QDateTime &now);
    static QString rawValue(Entity entity);
};
