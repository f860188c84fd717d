/*
 * Pins the strings and comparisons that the speech types show to the rest of the program: the raw
 * values of the engine setting, the Polish error messages and the notice shown after a fallback.
 * The tests are independent value checks that share no state and need no model or network. Errors
 * are built through their factories, compared by message and by equality, and then carried inside
 * a dictation error or a transcription result to see what survives there.
 */
#include "Dictation/DictationError.h"
#include "Transcription/STTEngine.h"
#include "Transcription/STTError.h"
#include "Transcription/TranscriptionResult.h"

#include <gtest/gtest.h>

namespace {

TEST(STTEngine, rawValuesAreTheStoredSettingValues)
{
    // The enumerator is called local but its raw value is "parakeet". Renaming the enumerator is
    // harmless; changing the string would make values already stored unreadable.
    EXPECT_EQ(fromRawValue<STTEngine>(QStringLiteral("parakeet")), STTEngine::local);
    EXPECT_EQ(fromRawValue<STTEngine>(QStringLiteral("elevenLabs")), STTEngine::elevenLabs);
    // Matching is exact and case-sensitive, and the enumerator's own name is not accepted. An
    // unknown or empty string gives nullopt, not a default engine.
    for (const char *other : {"local", "Parakeet", "elevenlabs", "", "whisper"}) {
        EXPECT_EQ(fromRawValue<STTEngine>(QString::fromLatin1(other)), std::nullopt) << other;
    }
    EXPECT_EQ(rawValue(STTEngine::local), QStringLiteral("parakeet"));
    const auto cases = allCases<STTEngine>();
    // The order counts as well as the content. The parentheses matter too: braces would build a
    // vector holding the two iterators.
    EXPECT_EQ(std::vector(cases.begin(), cases.end()),
              (std::vector{STTEngine::local, STTEngine::elevenLabs}));
}

TEST(STTError, descriptionsAndEquality)
{
    // The server's body stays out of the message, a status of -1 is printed as it is, and an empty
    // network detail leaves the prefix with its trailing space.
    const std::pair<STTError, const char *> cases[] = {
        {STTError::server(500, QStringLiteral("body")), "Błąd serwera (500)."},
        {STTError::server(-1, QString()), "Błąd serwera (-1)."},
        {STTError::network(QStringLiteral("Connection refused")), "Błąd sieci: Connection refused"},
        {STTError::network(QString()), "Błąd sieci: "},
        {STTError::missingKey(), "Brak dostępu do chmury. Dodaj klucz w Ustawieniach."},
        {STTError::quotaExceeded(),
         "Limit chmury w tym miesiącu jest wyczerpany. Velmora użyje modelu lokalnego."},
        {STTError::keychainTimeout(), "Pęk kluczy nie odpowiedział na czas."},
        {STTError::unauthorized(), "Nieprawidłowy klucz API"},
        {STTError::rateLimited(), "Przekroczono limit zapytań. Spróbuj ponownie za chwilę."},
        {STTError::tooLarge(), "Nagranie jest za duże, aby wysłać je do chmury."},
        {STTError::timeout(), "Przekroczono czas oczekiwania na odpowiedź serwera."},
        {STTError::empty(), "Serwer zwrócił pustą transkrypcję."},
    };
    for (const auto &[error, text] : cases) {
        // The expected texts hold Polish letters in UTF-8, so fromLatin1 would garble them.
        EXPECT_EQ(error.message(), QString::fromUtf8(text)) << error.what();
        EXPECT_EQ(DictationError::stt(error).message(), error.message());
    }
    // Equality covers the payload, not just the kind: these two show the same message, "Błąd
    // serwera (500).", and still differ.
    EXPECT_NE(STTError::server(500, QStringLiteral("a")),
              STTError::server(500, QStringLiteral("b")));
    EXPECT_NE(STTError::server(500, QStringLiteral("a")),
              STTError::server(502, QStringLiteral("a")));
    EXPECT_NE(STTError::network(QStringLiteral("a")), STTError::network(QStringLiteral("b")));
    EXPECT_EQ(STTError::timeout(), STTError::timeout());
    EXPECT_NE(STTError::timeout(), STTError::empty());
    // The log form never carries the server's body.
    EXPECT_FALSE(STTError::server(500, QStringLiteral("secret body"))
                     .logName()
                     .contains(QStringLiteral("secret")));
}

TEST(TranscriptionResult, fallbackNotice)
{
    const QString preparing =
        QStringLiteral("Model lokalny jeszcze się przygotowuje, tym razem użyto chmury.");
    const QString noAnswer = QStringLiteral("Chmura nie odpowiedziała, użyto modelu lokalnego.");
    struct Case
    {
        const char *name;
        bool usedFallback;
        std::optional<STTError> error;
        bool lent;
        // nullopt means that no notice is shown at all, which is not the same as an empty string.
        std::optional<QString> expected;
    };
    // The order of precedence shows in the rows: a lent result gives the preparing notice even
    // when a missing key is also set, and an error without a fallback gives none. Among fallbacks,
    // only a missing key and an exhausted quota have their own text; the rest share noAnswer.
    const Case cases[] = {
        {"plain", false, std::nullopt, false, std::nullopt},
        {"lent and fallback", true, STTError::missingKey(), true, preparing},
        {"lent", false, std::nullopt, true, preparing},
        {"fallback without error", true, std::nullopt, false, noAnswer},
        {"error without fallback", false, STTError::timeout(), false, std::nullopt},
        {"missing key", true, STTError::missingKey(), false,
         QStringLiteral("Chmura nie jest dostępna bez klucza, użyto modelu lokalnego.")},
        {"quota", true, STTError::quotaExceeded(), false, STTError::quotaExceeded().message()},
        {"unauthorized", true, STTError::unauthorized(), false, noAnswer},
        {"timeout", true, STTError::timeout(), false, noAnswer},
        {"server", true, STTError::server(503, QString()), false, noAnswer},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TranscriptionResult result{
            QStringLiteral("t"), QStringLiteral("m"), 1, c.usedFallback, c.error, c.lent};
        EXPECT_EQ(result.fallbackNotice(), c.expected);
    }
    TranscriptionResult a{QStringLiteral("t"), QStringLiteral("m"), 1, true, std::nullopt, false};
    TranscriptionResult b = a;
    b.fallbackError = STTError::empty();
    EXPECT_NE(a, b);
}

TEST(DictationError, descriptionsWithValues)
{
    EXPECT_EQ(DictationError::noMicrophone(false).message(),
              QStringLiteral("Nie znaleziono mikrofonu."));
    EXPECT_NE(DictationError::noMicrophone(false), DictationError::noMicrophone(true));
    EXPECT_TRUE(DictationError::noMicrophone(true).message().contains(QStringLiteral("Pokrywa")));
    // The code is kept out of the user's text, yet the next check shows that it still counts in
    // equality.
    EXPECT_FALSE(DictationError::capture(-50).message().contains(QStringLiteral("50")));
    EXPECT_NE(DictationError::capture(1), DictationError::capture(2));
    EXPECT_EQ(DictationError::of(DictationError::Kind::emptyResult).message(),
              QStringLiteral("Nic nie usłyszałem."));
    EXPECT_NE(DictationError::stt(STTError::timeout()), DictationError::stt(STTError::empty()));
}

} // namespace
