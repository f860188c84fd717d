#include "Transcription/STTError.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("STTError", text);
}

} // namespace

STTError::STTError(Kind kind, int code, QString message)
    : m_kind(kind)
    , m_code(code)
    , m_message(std::move(message))
    , m_what(logName().toStdString())
{}

QString STTError::invalidResponseText()
{
    return tr("Nieprawidłowa odpowiedź serwera.");
}

QString STTError::message() const
{
    switch (m_kind) {
    case Kind::server:
        return tr("Błąd serwera (%lld).").replace(QLatin1String("%lld"), QString::number(m_code));
    case Kind::network:
        return tr("Błąd sieci: %@").replace(QLatin1String("%@"), m_message);
    case Kind::missingKey:
        return tr("Brak dostępu do chmury. Dodaj klucz w Ustawieniach.");
    case Kind::quotaExceeded:
        return tr("Limit chmury w tym miesiącu jest wyczerpany. Velmora użyje modelu lokalnego.");
    case Kind::keychainTimeout:
        return tr("Pęk kluczy nie odpowiedział na czas.");
    case Kind::unauthorized:
        return tr("Nieprawidłowy klucz API");
    case Kind::rateLimited:
        return tr("Przekroczono limit zapytań. Spróbuj ponownie za chwilę.");
    case Kind::tooLarge:
        return tr("Nagranie jest za duże, aby wysłać je do chmury.");
    case Kind::timeout:
        return tr("Przekroczono czas oczekiwania na odpowiedź serwera.");
    case Kind::empty:
        return tr("Serwer zwrócił pustą transkrypcję.");
    }
    return {};
}

QString STTError::logName() const
{
    switch (m_kind) {
    case Kind::server:
        return QStringLiteral("server(%1)").arg(m_code);
    case Kind::network:
        return QStringLiteral("network(%1)").arg(m_message);
    case Kind::missingKey:
        return QStringLiteral("missingKey");
    case Kind::quotaExceeded:
        return QStringLiteral("quotaExceeded");
    case Kind::keychainTimeout:
        return QStringLiteral("keychainTimeout");
    case Kind::unauthorized:
        return QStringLiteral("unauthorized");
    case Kind::rateLimited:
        return QStringLiteral("rateLimited");
    case Kind::tooLarge:
        return QStringLiteral("tooLarge");
    case Kind::timeout:
        return QStringLiteral("timeout");
    case Kind::empty:
        return QStringLiteral("empty");
    }
    return {};
}
