/*
 * Builds the error for an entry that was not found: the identifier goes into the exception text,
 * while the message for the user leaves it out.
 */
#include "Data/DatabaseError.h"

#include <QCoreApplication>

DatabaseError::DatabaseError(const QUuid &id)
    : std::runtime_error("DatabaseError.notFound " +
                         id.toString(QUuid::WithoutBraces).toStdString())
    , m_id(id)
{}

DatabaseError DatabaseError::notFound(const QUuid &id)
{
    return DatabaseError(id);
}

QString DatabaseError::userMessage() const
{
    return QCoreApplication::translate("DatabaseError", "Nie znaleziono wpisu w historii.");
}
