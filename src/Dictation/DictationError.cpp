#include "Dictation/DictationError.h"

#include <QCoreApplication>

DictationError::DictationError(Kind kind)
    : m_kind(kind)
    , m_what(logName().toStdString())
{}

QString DictationError::message() const
{
    switch (m_kind) {
    case Kind::emptyResult:
        return QCoreApplication::translate("DictationError", "Nic nie usłyszałem.");
    }
    return {};
}

QString DictationError::logName() const
{
    switch (m_kind) {
    case Kind::emptyResult:
        return QStringLiteral("emptyResult");
    }
    return {};
}
