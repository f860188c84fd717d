#include "Data/DictationRecord.h"
#include "Dictation/DictationError.h"
#include "Enhancement/EnhancementOutcome.h"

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
