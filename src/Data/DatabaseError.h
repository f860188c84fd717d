#pragma once

#include "Support/UserError.h"

#include <QString>
#include <QUuid>

#include <stdexcept>

// The store's own error: the entry looked for is not there.
class DatabaseError : public std::runtime_error, public UserError
{
public:
    static DatabaseError notFound(const QUuid &id);

    const QUuid &id() const { return m_id; }
    // "Nie znaleziono wpisu w historii." for every identifier.
    QString userMessage() const override;
    QString logName() const override { return QString::fromUtf8(what()); }

    bool operator==(const DatabaseError &other) const { return m_id == other.m_id; }

private:
    explicit DatabaseError(const QUuid &id);
    QUuid m_id;
};
