#include "App/Base/AppTranslations.h"
#include "Data/DictationRecord.h"
#include "Dictation/DictationError.h"
#include "Enhancement/EnhancementOutcome.h"
#include "Support/StoredMessage.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

TEST(DictationErrorTest, DescriptionsAndEquality)
{
    EXPECT_EQ(DictationError::noMicrophone(false).errorDescription(),
              QStringLiteral("Nie znaleziono mikrofonu."));
    EXPECT_EQ(DictationError::noMicrophone(true).errorDescription(),
              QStringLiteral("Nie znaleziono mikrofonu. Pokrywa jest zamknięta, podłącz zewnętrzny "
                             "mikrofon."));
    EXPECT_NE(DictationError::noMicrophone(false), DictationError::noMicrophone(true));
    EXPECT_EQ(DictationError::capture(-50).errorDescription(),
              QStringLiteral("Błąd nagrywania (kod -50)."));
    EXPECT_NE(DictationError::capture(1), DictationError::capture(2));
    EXPECT_EQ(DictationError::stt(STTError::rateLimited()).errorDescription(),
              STTError::rateLimited().message());
}

// A failure kept in the store reads in the language of the screen when it
// is shown; a text stored before as words stays as it was.
TEST(StoredMessageTest, AStoredFailureReadsInTheLanguageShown)
{
    const QString notReady =
        DictationError::of(DictationError::Kind::modelNotReady).storedMessage();
    const QString capture = DictationError::capture(16).storedMessage();
    const QString before =
        QStringLiteral("Model lokalny nie jest gotowy. Pobierz go w zakładce Modele.");
    EXPECT_TRUE(StoredMessage::isEncoded(notReady));
    EXPECT_FALSE(StoredMessage::isEncoded(before));
    EXPECT_EQ(StoredMessage::text(notReady), before);
    EXPECT_EQ(StoredMessage::text(capture), QStringLiteral("Błąd nagrywania (kod 16)."));
    // An error without catalogue texts keeps its words.
    EXPECT_EQ(DictationError::stt(STTError::timeout()).storedMessage(),
              STTError::timeout().message());

    auto english = AppTranslations::catalogue(QStringLiteral("en"));
    ASSERT_NE(english, nullptr);
    QCoreApplication::installTranslator(english.get());
    const QString englishNotReady = StoredMessage::text(notReady);
    const QString englishCapture = StoredMessage::text(capture);
    const QString beforeShown = StoredMessage::text(before);
    QCoreApplication::removeTranslator(english.get());
    EXPECT_EQ(englishNotReady,
              english->translate("DictationError",
                                 "Model lokalny nie jest gotowy. Pobierz go w zakładce Modele."));
    EXPECT_NE(englishNotReady, before) << "the catalogue has it in English";
    EXPECT_TRUE(englishCapture.contains(QStringLiteral("16"))) << englishCapture.toStdString();
    EXPECT_NE(englishCapture, QStringLiteral("Błąd nagrywania (kod 16)."));
    EXPECT_EQ(beforeShown, before);
    // What was stored before the encoding, or broken, is shown as it is.
    EXPECT_EQ(StoredMessage::text(QString()), QString());
}

TEST(DictationRecordEnhancementTest, EachOutcomeReplacesTheAIFields)
{
    DictationRecord record;
    record.applyEnhancement(
        EnhancementOutcome::enhanced(QStringLiteral("Nowy."), 420, QStringLiteral("m1")),
        QStringLiteral("Czyszczenie"));
    EXPECT_EQ(record.enhancedText, QStringLiteral("Nowy."));
    EXPECT_EQ(record.enhancementMs, 420);
    EXPECT_EQ(record.enhancementModel, QStringLiteral("m1"));
    EXPECT_FALSE(record.enhancementNote);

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
    EXPECT_EQ(record.enhancementMs, 3000);
    EXPECT_EQ(record.enhancementNote, EnhancementFailure::http(500).note());
}
