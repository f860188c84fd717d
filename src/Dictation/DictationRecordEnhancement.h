#pragma once

#include "Data/DictationRecord.h"
#include "Enhancement/EnhancementOutcome.h"

// Records the AI step of a take: the mode name always, the text, model and
// time of an enhanced outcome, the note of a skip or a failure. The caller
// recomputes the word count afterwards.
void applyEnhancement(DictationRecord &record, const EnhancementOutcome &outcome,
                      const QString &mode);
