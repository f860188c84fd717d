/*
 * Turns the reasons for a skipped or failed AI run into texts. Each reason has up to three forms:
 * a full sentence for an error message, a short note for a history record, and a log name that is
 * not translated. The factories of EnhancementFailure store the one detail that belongs to a case,
 * and the text methods switch on the case and read that detail back. HTTP statuses are classified
 * by OpenRouterError, so notes and descriptions follow the same grouping.
 */
#include "Enhancement/EnhancementOutcome.h"

#include "App/Base/AppLanguage.h"
#include "Enhancement/OpenRouterError.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {
// The catalogue's "Enhancement" texts.
struct EnhancementTexts
{
    // Sets the translation context of tr(). The Polish source text is the lookup key, so a literal
    // edited here loses its translation until the catalogue is updated too.
    Q_DECLARE_TR_FUNCTIONS(Enhancement)
};

// Whole seconds without a fraction, else one fraction digit, in the
// formatting locale.
QString secondsText(double seconds)
{
    // Rounding comes before the test for a whole number: 2.04 becomes 2.0 and prints as "2", while
    // 2.5 keeps its digit. Testing the raw value would print "2.0".
    const double rounded = std::round(seconds * 10) / 10;
    const bool whole = rounded == std::floor(rounded);
    QLocale locale = AppLocale::current();
    // Keeps a long limit such as 1200 free of a thousands separator.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(rounded, 'f', whole ? 0 : 1);
}
// What a refusal of the AI service means for the user, by its status.
QString httpNote(int status)
{
    // Only a refused key and a rate limit have advice of their own; every other status shares the
    // general text.
    switch (OpenRouterError::forStatus(status).errorCase()) {
    case OpenRouterError::Case::unauthorized:
        return EnhancementTexts::tr("Klucz AI odrzucony, sprawdź go w Modele > Zaawansowane");
    case OpenRouterError::Case::rateLimited:
        return EnhancementTexts::tr("Za dużo zapytań do AI, spróbuj za chwilę");
    default:
        return EnhancementTexts::tr("Usługa AI zgłosiła błąd, spróbuj ponownie później");
    }
}
} // namespace

namespace EnhancementRejections {

QString errorDescription(EnhancementRejection rejection)
{
    switch (rejection) {
    case EnhancementRejection::empty:
        return EnhancementTexts::tr("Model zwrócił pustą odpowiedź.");
    case EnhancementRejection::truncated:
        return EnhancementTexts::tr("Odpowiedź modelu została ucięta.");
    // Both length cases share this sentence; note() tells them apart.
    case EnhancementRejection::tooShort:
    case EnhancementRejection::tooLong:
        return EnhancementTexts::tr("Odpowiedź modelu ma podejrzaną długość.");
    }
    // Reached only by a value outside the enum. With no default label, the compiler can warn when
    // a new case is left unhandled.
    return {};
}

QString note(EnhancementRejection rejection)
{
    switch (rejection) {
    case EnhancementRejection::empty:
        return EnhancementTexts::tr("Odrzucono: pusta odpowiedź");
    case EnhancementRejection::truncated:
        return EnhancementTexts::tr("Odrzucono: odpowiedź ucięta");
    case EnhancementRejection::tooShort:
        return EnhancementTexts::tr("Odrzucono: wynik podejrzanie krótki");
    case EnhancementRejection::tooLong:
        return EnhancementTexts::tr("Odrzucono: wynik podejrzanie długi");
    }
    return {};
}

} // namespace EnhancementRejections

QString EnhancementSkip::errorDescription() const
{
    // The limit of 3 words repeats the one in Enhancer::shouldSkip, which lets a clean-up run from
    // 4 words on. The two must change together, here and in note().
    return m_case == Case::tooShort
               ? EnhancementTexts::tr("Tekst jest za krótki dla tego trybu (3 słowa lub mniej).")
               : EnhancementTexts::tr(
                     "Brak dostępu do AI. Dodaj własny klucz w Modele > Zaawansowane.");
}

QString EnhancementSkip::note() const
{
    return m_case == Case::tooShort ? EnhancementTexts::tr("Za krótkie (3 słowa lub mniej)")
                                    : EnhancementTexts::tr("Brak klucza AI");
}

QString EnhancementSkip::logName() const
{
    return m_case == Case::tooShort ? QStringLiteral("tooShort") : QStringLiteral("noKey");
}

// The constructor is private, so a failure starts in one of these factories. Each sets the detail
// of its own case and leaves the others at their defaults, which keeps operator== meaningful.
EnhancementFailure EnhancementFailure::deadline(double seconds)
{
    EnhancementFailure f(Case::deadline);
    f.m_seconds = seconds;
    return f;
}

EnhancementFailure EnhancementFailure::http(int status)
{
    EnhancementFailure f(Case::http);
    f.m_status = status;
    return f;
}

EnhancementFailure EnhancementFailure::network(QString message)
{
    EnhancementFailure f(Case::network);
    f.m_message = std::move(message);
    return f;
}

EnhancementFailure EnhancementFailure::rejected(EnhancementRejection rejection)
{
    EnhancementFailure f(Case::rejected);
    f.m_rejection = rejection;
    return f;
}

EnhancementFailure EnhancementFailure::keychainTimeout()
{
    return EnhancementFailure(Case::keychainTimeout);
}

EnhancementFailure EnhancementFailure::invalidResponse()
{
    return EnhancementFailure(Case::invalidResponse);
}

EnhancementFailure EnhancementFailure::quotaExceeded()
{
    return EnhancementFailure(Case::quotaExceeded);
}

QString EnhancementFailure::errorDescription() const
{
    switch (m_case) {
    case Case::deadline:
        return EnhancementTexts::tr("Model nie odpowiedział na czas.");
    case Case::http:
        return OpenRouterError::forStatus(m_status).errorDescription();
    case Case::network:
        // The transport's message appears only in this description; note() and logName() leave it
        // out.
        return EnhancementTexts::tr("Błąd sieci: %1").arg(m_message);
    case Case::rejected:
        // The optional is filled whenever the case is rejected, because rejected() is the only
        // factory for that case. A new way to build it must keep this true.
        return EnhancementRejections::errorDescription(*m_rejection);
    case Case::keychainTimeout:
        return EnhancementTexts::tr("Pęk kluczy nie odpowiedział na czas.");
    case Case::invalidResponse:
        return EnhancementTexts::tr("Nieoczekiwana odpowiedź AI.");
    case Case::quotaExceeded:
        return EnhancementTexts::tr("Limit AI w tym miesiącu jest wyczerpany.");
    }
    return {};
}

QString EnhancementFailure::note() const
{
    switch (m_case) {
    case Case::deadline:
        // A limit of 2500 ms arrives as 2.5 seconds and is shown with one digit, using the decimal
        // sign of the locale.
        return EnhancementTexts::tr("Przekroczono limit %1 s").arg(secondsText(m_seconds));
    case Case::http:
        return httpNote(m_status);
    case Case::network:
        return EnhancementTexts::tr("Błąd sieci");
    case Case::rejected:
        return EnhancementRejections::note(*m_rejection);
    case Case::keychainTimeout:
        return EnhancementTexts::tr("Pęk kluczy nie odpowiedział na czas");
    case Case::invalidResponse:
        return EnhancementTexts::tr("Nieoczekiwana odpowiedź AI");
    case Case::quotaExceeded:
        return EnhancementTexts::tr("Limit AI wyczerpany");
    }
    return {};
}

std::optional<QString> EnhancementFailure::noteInPlaceOfCode(const QString &stored)
{
    // Anchored at both ends, so only a note that is nothing but the code matches. "AI error 401"
    // yields the note about the key; "AI error 401 again" yields nullopt, which tells the caller
    // there is nothing to replace.
    static const QRegularExpression code(QStringLiteral("^(?:Błąd AI|AI error) ([0-9]{3})$"));
    const QRegularExpressionMatch match = code.match(stored.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return httpNote(match.captured(1).toInt());
}

QString EnhancementFailure::logName() const
{
    switch (m_case) {
    case Case::deadline:
        return QStringLiteral("deadline");
    case Case::http:
        // The status is part of the name, for example "http(503)".
        return QStringLiteral("http(%1)").arg(m_status);
    case Case::network:
        return QStringLiteral("network");
    case Case::rejected:
        return QStringLiteral("rejected");
    case Case::keychainTimeout:
        return QStringLiteral("keychainTimeout");
    case Case::invalidResponse:
        return QStringLiteral("invalidResponse");
    case Case::quotaExceeded:
        return QStringLiteral("quotaExceeded");
    }
    return {};
}
