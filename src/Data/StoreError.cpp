/*
 * Carries the English log text in the runtime_error base and picks the Polish sentence by kind
 * alone, so unknownSchema reads like any sqlite failure.
 */
#include "Data/StoreError.h"

#include <QCoreApplication>

StoreError::StoreError(Kind kind, const QString &logName, int sqliteCode)
    : std::runtime_error(logName.toStdString())
    , m_kind(kind)
    , m_sqliteCode(sqliteCode)
{}

QString StoreError::userMessage() const
{
    if (m_kind == Kind::noSuchFile) {
        return QCoreApplication::translate("StoreError", "Nie znaleziono pliku danych.");
    }
    return QCoreApplication::translate("StoreError", "Nie udało się odczytać ani zapisać danych.");
}
