/*
 * Pairs a failure kind with an optional reset time and gives it two texts: a fixed English name
 * for logs and a translated message for the user. Both switches name each kind and have no
 * default, so a new kind needs a case in both.
 */
#include "Account/AccountError.h"

#include <QCoreApplication>

// A time passed with any other kind is dropped, so it can't make two equal kinds compare as
// different.
AccountError::AccountError(Kind kind, std::optional<QDateTime> resetsAt)
    : m_kind(kind)
    , m_resetsAt(kind == Kind::quotaExceeded ? std::move(resetsAt) : std::nullopt)
{}

// Returns string literals, so the pointer outlives the error and nothing is allocated.
const char *AccountError::what() const noexcept
{
    switch (m_kind) {
    case Kind::quotaExceeded:
        return "quotaExceeded";
    case Kind::invalidEmail:
        return "invalidEmail";
    case Kind::invalidCode:
        return "invalidCode";
    case Kind::unauthorized:
        return "unauthorized";
    case Kind::mailFailed:
        return "mailFailed";
    case Kind::offline:
        return "offline";
    case Kind::serverUnavailable:
        break;
    }
    return "serverUnavailable";
}

QString AccountError::logName() const
{
    return QString::fromLatin1(what());
}

QString AccountError::errorDescription() const
{
    const char *text = nullptr;
    switch (m_kind) {
    case Kind::quotaExceeded:
        // The macro only marks the text for extraction. Translation happens in the last line, in
        // the language installed at that moment, and its context must match the one given here.
        text = QT_TRANSLATE_NOOP("AccountError", "Limit chmury w tym miesiącu jest wyczerpany.");
        break;
    case Kind::invalidEmail:
        text = QT_TRANSLATE_NOOP("AccountError", "To nie wygląda na adres e-mail.");
        break;
    case Kind::invalidCode:
        text = QT_TRANSLATE_NOOP("AccountError", "Ten kod nie pasuje albo wygasł.");
        break;
    case Kind::unauthorized:
        text = QT_TRANSLATE_NOOP("AccountError", "Zaloguj się ponownie.");
        break;
    case Kind::mailFailed:
        text = QT_TRANSLATE_NOOP("AccountError", "Nie udało się wysłać kodu. Spróbuj za chwilę.");
        break;
    case Kind::offline:
        text = QT_TRANSLATE_NOOP("AccountError", "Brak połączenia z internetem.");
        break;
    case Kind::serverUnavailable:
        text =
            QT_TRANSLATE_NOOP("AccountError", "Serwer Velmora nie odpowiada. Spróbuj za chwilę.");
        break;
    }
    return QCoreApplication::translate("AccountError", text);
}
