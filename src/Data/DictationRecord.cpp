#include "Data/DictationRecord.h"

#include "Enhancement/EnhancementOutcome.h"

void DictationRecord::applyEnhancement(const EnhancementOutcome &outcome, const QString &mode)
{
    enhancementMode = mode;
    if (const auto *enhanced = outcome.asEnhanced()) {
        enhancedText = enhanced->text;
        enhancementModel = enhanced->model;
        enhancementMs = enhanced->ms;
        enhancementNote.reset();
    } else if (const auto *failed = outcome.asFailed()) {
        enhancedText.reset();
        enhancementModel.reset();
        enhancementMs = failed->ms;
        enhancementNote = failed->failure.note();
    } else if (const auto *skipped = outcome.asSkipped()) {
        enhancedText.reset();
        enhancementModel.reset();
        enhancementMs.reset();
        enhancementNote = skipped->skip.note();
    }
}
