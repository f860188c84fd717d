/*
 * Rethrows a held exception to find its type: a UserError supplies its own text, and anything else
 * is wrapped in a general local-model message.
 */
#include "Transcription/ErrorMessage.h"

#include "Support/ErrorText.h"
#include "Support/StoredMessage.h"
#include "Support/UserError.h"

#include <QCoreApplication>

// The pointer must hold an exception; rethrowing a null one is undefined.
QString userMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UserError &e) {
        return e.userMessage();
    } catch (...) {
        // The on-device engine's own failures, and anything else.
        return QCoreApplication::translate("WhisperEngine", "Błąd modelu lokalnego: %1")
            .arg(errorLogText(error));
    }
}

QString storedMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UserError &e) {
        return e.storedMessage();
    } catch (...) {
        // Hands over the untranslated text and its argument, where userMessage translates at once.
        return StoredMessage::encode("WhisperEngine", "Błąd modelu lokalnego: %1",
                                     {errorLogText(error)});
    }
}
