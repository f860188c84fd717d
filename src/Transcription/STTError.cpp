/*
 * Turns the kind, code and detail of an error into its wordings for the screen, for storage and
 * for the log. message() and storedMessage() both start from wording(), so what is shown and what
 * is kept come from one source text with the same arguments. logName() stands apart from the
 * translations, and its result is copied once, at construction, into the text that what() returns.
 */
#include "Transcription/STTError.h"

#include <QCoreApplication>

namespace {

// The catalogue's "STTError" texts.
struct STTErrorTexts
{
    Q_DECLARE_TR_FUNCTIONS(STTError)
};

} // namespace

// logName() reads the kind, code and message, so these must be set before m_what is built.
// Kind::server with code 503 gives a what() of "server(503)".
STTError::STTError(Kind kind, int code, QString message)
    : m_kind(kind)
    , m_code(code)
    , m_message(std::move(message))
    , m_what(logName().toStdString())
{}

QString STTError::invalidResponseText()
{
    return STTErrorTexts::tr("Nieprawidłowa odpowiedź serwera.");
}

// Pairs the untranslated source text with its arguments. QT_TRANSLATE_NOOP only marks a literal
// for the catalogue and returns it unchanged, so the lookup is left to StoredMessage. The context
// given to the macro and the one put in the Source must both stay "STTError", or the marked text
// is not the one looked up.
StoredMessage::Source STTError::wording() const
{
    const auto said = [](const char *text, QStringList arguments = {}) {
        return StoredMessage::Source{"STTError", text, std::move(arguments)};
    };
    switch (m_kind) {
    case Kind::server:
        // The placeholder stays in the text and the code travels beside it as a string, "503" for
        // 503. The detail is left out of the user's wording.
        return said(QT_TRANSLATE_NOOP("STTError", "Błąd serwera (%lld)."),
                    {QString::number(m_code)});
    case Kind::network:
        return said(QT_TRANSLATE_NOOP("STTError", "Błąd sieci: %@"), {m_message});
    case Kind::missingKey:
        return said(
            QT_TRANSLATE_NOOP("STTError", "Brak dostępu do chmury. Dodaj klucz w Ustawieniach."));
    case Kind::quotaExceeded:
        return said(QT_TRANSLATE_NOOP(
            "STTError",
            "Limit chmury w tym miesiącu jest wyczerpany. Velmora użyje modelu lokalnego."));
    case Kind::keychainTimeout:
        return said(QT_TRANSLATE_NOOP("STTError", "Pęk kluczy nie odpowiedział na czas."));
    case Kind::unauthorized:
        return said(QT_TRANSLATE_NOOP("STTError", "Nieprawidłowy klucz API"));
    case Kind::rateLimited:
        return said(QT_TRANSLATE_NOOP("STTError",
                                      "Przekroczono limit zapytań. Spróbuj ponownie za chwilę."));
    case Kind::tooLarge:
        return said(
            QT_TRANSLATE_NOOP("STTError", "Nagranie jest za duże, aby wysłać je do chmury."));
    case Kind::timeout:
        return said(
            QT_TRANSLATE_NOOP("STTError", "Przekroczono czas oczekiwania na odpowiedź serwera."));
    case Kind::empty:
        return said(QT_TRANSLATE_NOOP("STTError", "Serwer zwrócił pustą transkrypcję."));
    }
    // The switch has no default, so a compiler can warn about an unhandled kind; this return
    // serves only a value outside the enum.
    return {};
}

QString STTError::message() const
{
    return StoredMessage::words(wording());
}

QString STTError::storedMessage() const
{
    return StoredMessage::encode(wording());
}

// A server error names its code alone, which keeps the reply body in m_message out of the log,
// whereas a network error does include its description.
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
