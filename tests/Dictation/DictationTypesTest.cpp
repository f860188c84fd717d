/*
 * Checks how failures turn into words for the user, both at once and after a round trip through
 * the stored form, and how the result of an enhancement lands in a dictation record. The Polish
 * sentences in the code are also the keys of the English catalogue, so with no translator
 * installed the Polish shows. The language tests therefore encode a failure first, install the
 * English translator only while reading, and compare the two readings after removing it. That
 * order proves that the stored form holds a key and its arguments, not words already fixed in one
 * language.
 */
#include "App/Base/AppTranslations.h"
#include "Audio/AudioDecoderError.h"
#include "Data/DictationRecord.h"
#include "Dictation/DictationError.h"
#include "Enhancement/EnhancementOutcome.h"
#include "Support/StoredMessage.h"
#include "Transcription/ErrorMessage.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(DictationErrorTest, DescriptionsAndEquality)
{
    // The flag only adds a hint about the closed lid; the first sentence is the same either way.
    EXPECT_EQ(DictationError::noMicrophone(false).errorDescription(),
              QStringLiteral("Nie znaleziono mikrofonu."));
    EXPECT_EQ(DictationError::noMicrophone(true).errorDescription(),
              QStringLiteral("Nie znaleziono mikrofonu. Pokrywa jest zamknięta, podłącz zewnętrzny "
                             "mikrofon."));
    // Equality takes in the details as well as the kind: two missing-microphone errors with
    // different lid flags differ, as do two capture errors with different statuses.
    EXPECT_NE(DictationError::noMicrophone(false), DictationError::noMicrophone(true));
    EXPECT_EQ(DictationError::capture(-50).errorDescription(),
              QStringLiteral("Nagrywanie przerwał błąd dźwięku. Spróbuj ponownie, a jeśli to się "
                             "powtórzy, wybierz inny mikrofon w Ustawieniach."));
    EXPECT_NE(DictationError::capture(1), DictationError::capture(2));
    // A wrapped speech error keeps its own words, with nothing put before or after them.
    EXPECT_EQ(DictationError::stt(STTError::rateLimited()).errorDescription(),
              STTError::rateLimited().message());
}

// A capture failure says what happened and what to try, in both languages,
// stored or not; its status stays in the log's name only.
TEST(DictationErrorTest, ACaptureFailureSaysWhatHappenedWithoutItsCode)
{
    // A silent microphone has its own advice but shares the capture form in the log, as
    // capture(16). Statuses -50 and 5 must give the same sentence, so only the log tells them
    // apart.
    const struct
    {
        const char *name;
        DictationError error;
        const char *polish;
        const char *english;
        const char *logName;
    } cases[] = {
        {"silent microphone", DictationError::silentInput(), "Mikrofon nie przekazał",
         "The microphone gave no sound", "capture(16)"},
        {"negative status", DictationError::capture(-50), "Nagrywanie przerwał błąd dźwięku",
         "A sound error stopped the recording", "capture(-50)"},
        {"other status", DictationError::capture(5), "Nagrywanie przerwał błąd dźwięku",
         "A sound error stopped the recording", "capture(5)"},
    };
    auto english = AppTranslations::catalogue(QStringLiteral("en"));
    ASSERT_NE(english, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Encoded before the translator goes in, so English read from it below can only come from
        // a lookup at reading time.
        const QString stored = c.error.storedMessage();
        // Qt does not take ownership of the translator, so the pointer from the catalogue has to
        // outlive its use here.
        QCoreApplication::installTranslator(english.get());
        const QString englishText = StoredMessage::text(stored);
        const QString englishNow = c.error.message();
        QCoreApplication::removeTranslator(english.get());
        const QString polish = c.error.message();
        // The digit check catches a status that slips into the text, such as the 50 of -50; the
        // next one catches a label left behind without its number.
        for (const QString &text : {polish, englishText, englishNow}) {
            EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[0-9]"))))
                << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("kod")) ||
                         text.contains(QStringLiteral("code")))
                << text.toStdString();
        }
        // Only the start is compared, so the advice that follows can be reworded without touching
        // the table.
        EXPECT_TRUE(polish.startsWith(QString::fromUtf8(c.polish))) << polish.toStdString();
        EXPECT_TRUE(englishText.startsWith(QString::fromUtf8(c.english)))
            << englishText.toStdString();
        EXPECT_EQ(englishNow, englishText);
        EXPECT_EQ(StoredMessage::text(stored), polish);
        EXPECT_EQ(c.error.logName(), QString::fromUtf8(c.logName));
    }
}

// A failure kept in the store reads in the language of the screen when it
// is shown; a text stored before as words stays as it was.
TEST(StoredMessageTest, AStoredFailureReadsInTheLanguageShown)
{
    const QString notReady =
        DictationError::of(DictationError::Kind::modelNotReady).storedMessage();
    const QString capture = DictationError::capture(5).storedMessage();
    // Word for word the Polish source of the failure above. The two look alike on screen, and only
    // the encoding tells them apart.
    const QString before =
        QStringLiteral("Model lokalny nie jest gotowy. Pobierz go w zakładce Modele.");
    EXPECT_TRUE(StoredMessage::isEncoded(notReady));
    EXPECT_FALSE(StoredMessage::isEncoded(before));
    EXPECT_EQ(StoredMessage::text(notReady), before);
    EXPECT_EQ(StoredMessage::text(capture), DictationError::capture(5).message());

    auto english = AppTranslations::catalogue(QStringLiteral("en"));
    ASSERT_NE(english, nullptr);
    QCoreApplication::installTranslator(english.get());
    const QString englishNotReady = StoredMessage::text(notReady);
    const QString englishCapture = StoredMessage::text(capture);
    // The catalogue does have this sentence, yet it must stay Polish: text that is not encoded is
    // never looked up.
    const QString beforeShown = StoredMessage::text(before);
    QCoreApplication::removeTranslator(english.get());
    // Asks the catalogue directly, by context and exact source text. A change to the Polish
    // wording in the program breaks this key until the catalogue and this line follow.
    EXPECT_EQ(englishNotReady,
              english->translate("DictationError",
                                 "Model lokalny nie jest gotowy. Pobierz go w zakładce Modele."));
    EXPECT_NE(englishNotReady, before) << "the catalogue has it in English";
    EXPECT_TRUE(englishCapture.startsWith(QStringLiteral("A sound error")))
        << englishCapture.toStdString();
    EXPECT_EQ(beforeShown, before);
    // What was stored before the encoding, or broken, is shown as it is.
    EXPECT_EQ(StoredMessage::text(QString()), QString());
}

// Each kind of failure the store keeps: stored in Polish, it reads as its
// words in Polish and in English after the switch, with its details in place.
TEST(StoredMessageTest, EveryStoredFailureReadsInEnglishAfterTheSwitch)
{
    struct Case
    {
        const char *name;
        // An exception pointer lets one table hold unrelated exception types, and is what both
        // message functions take.
        std::exception_ptr failure;
        QString polish;
        QString english;
    };
    // The speech error comes once wrapped and once bare. The plain runtime_error stands for
    // whatever an engine throws itself: it reads as a local model error with its what() text as
    // the detail.
    const Case cases[] = {
        {"speech server", std::make_exception_ptr(DictationError::stt(STTError::server(503, {}))),
         QStringLiteral("Błąd serwera (503)."), QStringLiteral("Server error (503).")},
        {"network", std::make_exception_ptr(STTError::network(QStringLiteral("host down"))),
         QStringLiteral("Błąd sieci: host down"), QStringLiteral("Network error: host down")},
        {"unreadable import",
         std::make_exception_ptr(
             AudioDecoderError(AudioDecoderError::Kind::CannotRead, QStringLiteral("EOF"))),
         QStringLiteral("Nie udało się odczytać pliku audio: EOF"),
         QStringLiteral("Could not read the audio file: EOF")},
        {"import of another format",
         std::make_exception_ptr(
             AudioDecoderError(AudioDecoderError::Kind::UnsupportedFormat, QStringLiteral("xyz"))),
         QStringLiteral("Nieobsługiwany format pliku (.xyz)."),
         QStringLiteral("Unsupported file format (.xyz).")},
        {"the engine's own", std::make_exception_ptr(std::runtime_error("bad tensor")),
         QStringLiteral("Błąd modelu lokalnego: bad tensor"),
         QStringLiteral("Local model error: bad tensor")},
    };
    auto english = AppTranslations::catalogue(QStringLiteral("en"));
    ASSERT_NE(english, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString stored = storedMessage(c.failure);
        EXPECT_TRUE(StoredMessage::isEncoded(stored));
        EXPECT_EQ(StoredMessage::text(stored), c.polish);
        // The message shown at once and the one read back from the store must agree.
        EXPECT_EQ(userMessage(c.failure), c.polish);
        QCoreApplication::installTranslator(english.get());
        const QString shown = StoredMessage::text(stored);
        QCoreApplication::removeTranslator(english.get());
        EXPECT_EQ(shown, c.english);
    }
}

// Arguments fill the catalogue's places in turn, whatever their form; one
// with no place left follows the text, and none is read as a place itself.
TEST(StoredMessageTest, ArgumentsFillTheirPlacesOnce)
{
    // In the second case %d becomes the argument "%@", and the search goes on after it, so "z"
    // fills the original %@ and gives "kod %@, z". Starting again from the front would give "kod
    // z, %@". In the fourth case there is no place, so "%d" is appended as plain text.
    const struct
    {
        const char *source;
        QStringList arguments;
        QString expected;
    } cases[] = {
        {"A %1 B %2", {"x", "y"}, "A x B y"},     {"kod %d, %@", {"%@", "z"}, "kod %@, z"},
        {"serwer (%lld).", {"7"}, "serwer (7)."}, {"Błąd: ", {"%d"}, "Błąd: %d"},
        {"bez miejsca", {}, "bez miejsca"},
    };
    for (const auto &c : cases) {
        // No translator is installed here, so the source itself is filled in. The second check
        // sends the same arguments through the encoding and must end at the same text.
        EXPECT_EQ(StoredMessage::words("NoContext", c.source, c.arguments), c.expected) << c.source;
        EXPECT_EQ(StoredMessage::text(StoredMessage::encode("NoContext", c.source, c.arguments)),
                  c.expected)
            << c.source;
    }
}

TEST(DictationRecordEnhancementTest, EachOutcomeReplacesTheAIFields)
{
    // One record goes through all three outcomes in turn, so a value left over from the step
    // before would show.
    DictationRecord record;
    record.applyEnhancement(
        EnhancementOutcome::enhanced(QStringLiteral("Nowy."), 420, QStringLiteral("m1")),
        QStringLiteral("Czyszczenie"));
    EXPECT_EQ(record.enhancedText, QStringLiteral("Nowy."));
    EXPECT_EQ(record.enhancementMs, 420);
    EXPECT_EQ(record.enhancementModel, QStringLiteral("m1"));
    EXPECT_FALSE(record.enhancementNote);

    // A skip still records the mode that was asked for, but clears the text, model and time of the
    // earlier success; the note says why.
    record.applyEnhancement(EnhancementOutcome::skipped(EnhancementSkip::tooShort()),
                            QStringLiteral("E-mail"));
    EXPECT_EQ(record.enhancementMode, QStringLiteral("E-mail"));
    EXPECT_FALSE(record.enhancedText);
    EXPECT_FALSE(record.enhancementModel);
    EXPECT_FALSE(record.enhancementMs);
    EXPECT_EQ(record.enhancementNote, EnhancementSkip::tooShort().note());

    record.applyEnhancement(EnhancementOutcome::failed(EnhancementFailure::http(500), 3000),
                            QStringLiteral("E-mail"));
    EXPECT_FALSE(record.enhancedText);
    // Unlike a skip, a failed request keeps the time it took, here 3000, though it leaves no text.
    EXPECT_EQ(record.enhancementMs, 3000);
    EXPECT_EQ(record.enhancementNote, EnhancementFailure::http(500).note());
}
