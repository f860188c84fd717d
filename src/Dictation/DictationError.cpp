#include "Dictation/DictationError.h"

#include <QCoreApplication>

namespace {
const char *logName(DictationError::Kind kind)
{
    switch (kind) {
    case DictationError::Kind::modelNotReady:
        return "modelNotReady";
    case DictationError::Kind::modelPreparing:
        return "modelPreparing";
    }
    return "unknown";
}
} // namespace

DictationError::DictationError(Kind kind)
    : std::runtime_error(logName(kind))
    , m_kind(kind)
{}

QString DictationError::errorDescription() const
{
    switch (m_kind) {
    case Kind::modelNotReady:
        return QCoreApplication::translate(
            "DictationError", "Model lokalny nie jest gotowy. Pobierz go w zakładce Modele.");
    case Kind::modelPreparing:
        return QCoreApplication::translate(
            "DictationError",
            "Model lokalny jeszcze się przygotowuje (jednorazowo, do kilku minut). "
            "Spróbuj ponownie za chwilę.");
    }
    return {};
}
