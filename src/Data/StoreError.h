#pragma once

#include "Support/UserError.h"

#include <QString>

#include <stdexcept>

// A failure of the store itself: the file could not be opened, a statement
// failed, or the file holds a schema this build does not know.
class StoreError : public std::runtime_error, public UserError
{
public:
    enum class Kind { sqlite, noSuchFile, unknownSchema };

    StoreError(Kind kind, const QString &logName, int sqliteCode = 0);

    Kind kind() const { return m_kind; }
    int sqliteCode() const { return m_sqliteCode; }
    // English, for the log.
    QString logName() const override { return QString::fromUtf8(what()); }
    // Polish, for the user.
    QString userMessage() const override;

private:
    Kind m_kind;
    int m_sqliteCode;
};
