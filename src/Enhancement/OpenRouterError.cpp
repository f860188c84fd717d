/*
 * Turns a failed AI request into one error value and gives it two texts: a translated sentence for
 * the user and a fixed name for logs. The factories decide whether a case carries a code, a
 * message or neither, and both texts switch on that case.
 */
#include "Enhancement/OpenRouterError.h"

#include <QCoreApplication>

namespace {
// The context string is part of the lookup key: a translation filed under another context is not
// found, and the Polish source text is shown instead.
QString tr(const char *text)
{
    return QCoreApplication::translate("OpenRouterError", text);
}
} // namespace

// Success is not ruled out here: 503 gives server(503), but 200 would give server(200), so the
// caller must have checked the range first.
OpenRouterError OpenRouterError::forStatus(int status)
{
    if (status == 401 || status == 403) {
        return unauthorized();
    }
    if (status == 429) {
        return rateLimited();
    }
    return server(status);
}

QString OpenRouterError::errorDescription() const
{
    switch (m_case) {
    case Case::server:
        return tr("AI: błąd serwera (kod %1).").arg(QString::number(m_code));
    case Case::network:
        return tr("Błąd sieci: %1").arg(m_message);
    case Case::unauthorized:
        return tr("Nieprawidłowy klucz AI.");
    case Case::rateLimited:
        return tr("AI: przekroczono limit zapytań. Spróbuj za chwilę.");
    case Case::decoding:
        return tr("Nieoczekiwana odpowiedź AI.");
    case Case::missingKey:
        return tr("Brak dostępu do AI. Dodaj własny klucz w Modele > Zaawansowane.");
    case Case::encoding:
        return tr("Nie udało się przygotować zapytania do AI.");
    }
    return {};
}

QString OpenRouterError::logName() const
{
    switch (m_case) {
    case Case::server:
        // Stays the same in every interface language, e.g. "server(503)".
        return QStringLiteral("server(%1)").arg(m_code);
    case Case::network:
        return QStringLiteral("network");
    case Case::unauthorized:
        return QStringLiteral("unauthorized");
    case Case::rateLimited:
        return QStringLiteral("rateLimited");
    case Case::decoding:
        return QStringLiteral("decoding");
    case Case::missingKey:
        return QStringLiteral("missingKey");
    case Case::encoding:
        return QStringLiteral("encoding");
    }
    return {};
}
