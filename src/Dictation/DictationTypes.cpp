/*
 * Gives each dictation phase a fixed, untranslated name for the log.
 */
#include "Dictation/DictationPhase.h"

QString dictationPhaseName(DictationPhase phase)
{
    switch (phase) {
    case DictationPhase::idle:
        return QStringLiteral("idle");
    case DictationPhase::recording:
        return QStringLiteral("recording");
    case DictationPhase::paused:
        return QStringLiteral("paused");
    case DictationPhase::transcribing:
        return QStringLiteral("transcribing");
    case DictationPhase::enhancing:
        return QStringLiteral("enhancing");
    }
    // Reached only by a value outside the enumerators; a new phase needs its own case above.
    return {};
}
