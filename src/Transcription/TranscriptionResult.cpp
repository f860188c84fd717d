/*
 * Picks at most one notice for a finished take, testing the lent cloud before the fallback.
 */
#include "Transcription/TranscriptionResult.h"

#include <QCoreApplication>

std::optional<QString> TranscriptionResult::fallbackNotice() const
{
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("TranscriptionResult", text);
    };
    if (cloudWhileLocalPrepares) {
        return tr("Model lokalny jeszcze się przygotowuje, tym razem użyto chmury.");
    }
    if (!usedFallback) {
        return std::nullopt;
    }
    // An empty optional equals no kind, so a fallback recorded without an error passes both
    // comparisons and gets the general text at the end.
    const auto kind = fallbackError ? std::optional(fallbackError->kind()) : std::nullopt;
    if (kind == STTError::Kind::missingKey) {
        return tr("Chmura nie jest dostępna bez klucza, użyto modelu lokalnego.");
    }
    if (kind == STTError::Kind::quotaExceeded) {
        return STTError::quotaExceeded().message();
    }
    return tr("Chmura nie odpowiedziała, użyto modelu lokalnego.");
}
