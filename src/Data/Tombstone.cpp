/*
 * Builds deletion markers stamped with the current device; dictation leaves the switch by break,
 * so the last return also ends the function for every path.
 */
#include "Data/Tombstone.h"

#include "Data/DeviceIdentity.h"

Tombstone Tombstone::of(Entity entity, const QUuid &id, const QDateTime &now)
{
    return {rawValue(entity), id, now, DeviceIdentity::current()};
}

QString Tombstone::rawValue(Entity entity)
{
    switch (entity) {
    case Entity::note:
        return QStringLiteral("note");
    case Entity::meeting:
        return QStringLiteral("meeting");
    case Entity::dictation:
        break;
    }
    return QStringLiteral("dictation");
}
