#include "Dictation/DictationError.h"
#include "Dictation/DictationPhase.h"
#include "Dictation/DictationRecordEnhancement.h"

#include <QCoreApplication>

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
    return {};
}

DictationError DictationError::noMicrophone(bool lidClosed)
{
    DictationError error(Case::noMicrophone);
    error.m_lidClosed = lidClosed;
    return error;
}

DictationError DictationError::capture(qint32 status)
{
    DictationError error(Case::capture);
    error.m_status = status;
    return error;
}

DictationError DictationError::stt(QString description)
{
    DictationError error(Case::stt);
    error.m_sttDescription = std::move(description);
    return error;
}

QString DictationError::errorDescription() const
{
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("DictationError", text);
    };
    switch (m_case) {
    case Case::noMicrophone:
        return m_lidClosed ? tr("Nie znaleziono mikrofonu. Pokrywa jest zamknięta, podłącz "
                                "zewnętrzny mikrofon.")
                           : tr("Nie znaleziono mikrofonu.");
    case Case::capture:
        return tr("Błąd nagrywania (kod %d).")
            .replace(QLatin1String("%d"), QString::number(m_status));
    case Case::stt:
        return m_sttDescription;
    case Case::micDenied:
        return tr("Brak dostępu do mikrofonu. Włącz go w Ustawieniach systemowych.");
    case Case::accessibilityMissing:
        return tr("Brak uprawnienia Dostępność. Tekst skopiowano do schowka.");
    case Case::modelNotReady:
        return tr("Model lokalny nie jest gotowy. Pobierz go w zakładce Modele.");
    case Case::modelPreparing:
        return tr("Model lokalny jeszcze się przygotowuje (jednorazowo, do kilku minut). Spróbuj "
                  "ponownie za chwilę.");
    case Case::tooShort:
        return tr("Nagranie było za krótkie.");
    case Case::emptyResult:
        return tr("Nic nie usłyszałem.");
    case Case::cancelled:
        return tr("Anulowano.");
    }
    return {};
}

QString DictationError::logName() const
{
    static const char *const names[] = {
        "noMicrophone",  "capture",        "stt",      "micDenied",   "accessibilityMissing",
        "modelNotReady", "modelPreparing", "tooShort", "emptyResult", "cancelled"};
    return QString::fromLatin1(names[int(m_case)]);
}

void applyEnhancement(DictationRecord &record, const EnhancementOutcome &outcome,
                      const QString &mode)
{
    record.enhancementMode = mode;
    std::visit(
        [&record](const auto &result) {
            using T = std::decay_t<decltype(result)>;
            if constexpr (std::is_same_v<T, EnhancementOutcomes::Enhanced>) {
                record.enhancedText = result.text;
                record.enhancementModel = result.model;
                record.enhancementMs = result.ms;
                record.enhancementNote.reset();
            } else if constexpr (std::is_same_v<T, EnhancementOutcomes::Skipped>) {
                record.enhancedText.reset();
                record.enhancementModel.reset();
                record.enhancementMs.reset();
                record.enhancementNote = result.skip.note();
            } else {
                record.enhancedText.reset();
                record.enhancementModel.reset();
                record.enhancementMs = result.ms;
                record.enhancementNote = result.failure.note();
            }
        },
        outcome.value);
}
