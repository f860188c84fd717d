/*
 * Turns an error case into two texts: a translated sentence for the user and a fixed English name
 * for the log. The status matters only to the server case, which borrows the wording of
 * OpenRouterError for some codes.
 */
#include "Meetings/AI/MeetingSummaryError.h"

#include "Enhancement/OpenRouterError.h"

#include <QCoreApplication>

MeetingSummaryError::MeetingSummaryError(Case kind, int status)
    : m_case(kind)
    , m_status(status)
{}

QString MeetingSummaryError::errorDescription() const
{
    const auto tr = [](const char *text) {
        // The context string is part of the lookup key; with no translation found, the Polish
        // source text itself is returned.
        return QCoreApplication::translate("MeetingSummaryError", text);
    };
    switch (m_case) {
    case Case::noKey:
        return tr("Brak dostępu do AI spotkań.");
    case Case::noTranscript:
        return tr("Za mało rozmowy, żeby zrobić notatki.");
    case Case::timedOut:
        return tr("AI nie odpowiedziało na czas. Spróbuj ponownie.");
    case Case::empty:
        return tr("AI zwróciło pustą odpowiedź.");
    case Case::quotaExceeded:
        return tr("Limit AI w tym miesiącu jest wyczerpany.");
    case Case::server:
        // Leaves the switch because the text depends on the status, handled below.
        break;
    }
    if (m_status == 401 || m_status == 403) {
        return OpenRouterError::unauthorized().errorDescription();
    }
    if (m_status == 429) {
        return OpenRouterError::rateLimited().errorDescription();
    }
    // Other statuses show their number: 500 gives "Błąd AI (kod 500). Spróbuj ponownie."
    return tr("Błąd AI (kod %1). Spróbuj ponownie.").arg(m_status);
}

QString MeetingSummaryError::logName() const
{
    switch (m_case) {
    case Case::server:
        return QStringLiteral("server(%1)").arg(m_status);
    case Case::noKey:
        return QStringLiteral("noKey");
    case Case::noTranscript:
        return QStringLiteral("noTranscript");
    case Case::timedOut:
        return QStringLiteral("timedOut");
    case Case::empty:
        return QStringLiteral("empty");
    case Case::quotaExceeded:
        return QStringLiteral("quotaExceeded");
    }
    // Reached only by a value outside the enum, as the switch returns for each named case.
    return QStringLiteral("unknown");
}
