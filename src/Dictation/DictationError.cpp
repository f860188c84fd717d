#include "Dictation/DictationError.h"

#include <QCoreApplication>

DictationError::DictationError(Kind kind, qint32 code)
    : m_kind(kind)
    , m_code(code)
    , m_what(logName().toStdString())
{}

DictationError::DictationError(STTError error)
    : m_kind(Kind::stt)
    , m_stt(std::move(error))
    , m_what(logName().toStdString())
{}

QString DictationError::message() const
{
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("DictationError", text);
    };
    switch (m_kind) {
    case Kind::noMicrophone:
        return m_code ? tr("Nie znaleziono mikrofonu. Pokrywa jest zamknięta, podłącz zewnętrzny "
                           "mikrofon.")
                      : tr("Nie znaleziono mikrofonu.");
    case Kind::capture:
        return tr("Błąd nagrywania (kod %d).").replace(QLatin1String("%d"), QString::number(m_code));
    case Kind::stt:
        return m_stt->message();
    case Kind::micDenied:
        return tr("Brak dostępu do mikrofonu. Włącz go w Ustawieniach systemowych.");
    case Kind::accessibilityMissing:
        return tr("Brak uprawnienia Dostępność. Tekst skopiowano do schowka.");
    case Kind::modelNotReady:
        return tr("Model lokalny nie jest gotowy. Pobierz go w zakładce Modele.");
    case Kind::modelPreparing:
        return tr("Model lokalny jeszcze się przygotowuje (jednorazowo, do kilku minut). Spróbuj "
                  "ponownie za chwilę.");
    case Kind::tooShort:
        return tr("Nagranie było za krótkie.");
    case Kind::emptyResult:
        return tr("Nic nie usłyszałem.");
    case Kind::cancelled:
        return tr("Anulowano.");
    }
    return {};
}

QString DictationError::logName() const
{
    switch (m_kind) {
    case Kind::noMicrophone:
        return QStringLiteral("noMicrophone(lidClosed: %1)").arg(m_code ? "true" : "false");
    case Kind::capture:
        return QStringLiteral("capture(%1)").arg(m_code);
    case Kind::stt:
        return QStringLiteral("stt(%1)").arg(m_stt->logName());
    case Kind::micDenied:
        return QStringLiteral("micDenied");
    case Kind::accessibilityMissing:
        return QStringLiteral("accessibilityMissing");
    case Kind::modelNotReady:
        return QStringLiteral("modelNotReady");
    case Kind::modelPreparing:
        return QStringLiteral("modelPreparing");
    case Kind::tooShort:
        return QStringLiteral("tooShort");
    case Kind::emptyResult:
        return QStringLiteral("emptyResult");
    case Kind::cancelled:
        return QStringLiteral("cancelled");
    }
    return {};
}
