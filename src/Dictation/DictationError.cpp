/*
 * Turns a failed take into three texts: the message for the user, the form of it that is stored,
 * and a short English name for the log. All of them start from m_kind; m_code refines two of the
 * kinds, and for the stt kind the wrapped error in m_stt supplies the text. message() and
 * storedMessage() draw on the same wording(), so the shown and the stored text cannot drift apart.
 */
#include "Dictation/DictationError.h"

#include "Support/StoredMessage.h"

#include <QCoreApplication>

// m_what has to stay declared after m_kind, m_code and m_stt: logName() runs in the initialiser
// list and reads them, and members are initialised in declaration order.
DictationError::DictationError(Kind kind, qint32 code)
    : m_kind(kind)
    , m_code(code)
    , m_what(logName().toStdString())
{}

// Sets the kind and m_stt together, because the stt branches below dereference m_stt without a
// check. m_code keeps its default 0.
DictationError::DictationError(STTError error)
    : m_kind(Kind::stt)
    , m_stt(std::move(error))
    , m_what(logName().toStdString())
{}

// QT_TRANSLATE_NOOP only marks a literal for the catalogue and returns it unchanged, so the result
// carries Polish source text and its context, not a finished translation.
StoredMessage::Source DictationError::wording() const
{
    switch (m_kind) {
    // m_code is the lid flag here: noMicrophone(true) stores 1 and selects the text about the
    // closed lid, 0 selects the plain one.
    case Kind::noMicrophone:
        return {"DictationError",
                m_code ? QT_TRANSLATE_NOOP("DictationError",
                                           "Nie znaleziono mikrofonu. Pokrywa jest zamknięta, "
                                           "podłącz zewnętrzny mikrofon.")
                       : QT_TRANSLATE_NOOP("DictationError", "Nie znaleziono mikrofonu."),
                {}};
    case Kind::capture:
        // silentInput() arrives here with status 16 and gets advice about the microphone; another
        // status falls through to the general text.
        if (m_code == noDataStatus)
            return {"DictationError",
                    QT_TRANSLATE_NOOP("DictationError",
                                      "Mikrofon nie przekazał żadnego dźwięku. Sprawdź, czy jest "
                                      "podłączony i nie wyciszony, albo wybierz inny mikrofon."),
                    {}};
        // The sound server's status says nothing to the user: the log has it.
        return {"DictationError",
                QT_TRANSLATE_NOOP("DictationError",
                                  "Nagrywanie przerwał błąd dźwięku. Spróbuj ponownie, a jeśli "
                                  "to się powtórzy, wybierz inny mikrofon w Ustawieniach."),
                {}};
    // Empty because message() and storedMessage() both hand this kind to m_stt before they would
    // call wording().
    case Kind::stt:
        return {};
    case Kind::micDenied:
        return {
            "DictationError",
            QT_TRANSLATE_NOOP("DictationError",
                              "Brak dostępu do mikrofonu. Włącz go w Ustawieniach systemowych."),
            {}};
    case Kind::accessibilityMissing:
        return {"DictationError",
                QT_TRANSLATE_NOOP("DictationError",
                                  "Brak uprawnienia Dostępność. Tekst skopiowano do schowka."),
                {}};
    case Kind::modelNotReady:
        return {"DictationError",
                QT_TRANSLATE_NOOP("DictationError",
                                  "Model lokalny nie jest gotowy. Pobierz go w zakładce Modele."),
                {}};
    case Kind::modelPreparing:
        return {"DictationError",
                QT_TRANSLATE_NOOP("DictationError",
                                  "Model lokalny jeszcze się przygotowuje (jednorazowo, do kilku "
                                  "minut). Spróbuj ponownie za chwilę."),
                {}};
    case Kind::tooShort:
        return {
            "DictationError", QT_TRANSLATE_NOOP("DictationError", "Nagranie było za krótkie."), {}};
    case Kind::emptyResult:
        return {"DictationError", QT_TRANSLATE_NOOP("DictationError", "Nic nie usłyszałem."), {}};
    case Kind::cancelled:
        return {"DictationError", QT_TRANSLATE_NOOP("DictationError", "Anulowano."), {}};
    }
    // There is no default label, so a compiler that checks switches over enums can report a new
    // kind without a text.
    return {};
}

QString DictationError::message() const
{
    if (m_kind == Kind::stt)
        return m_stt->message();
    return StoredMessage::words(wording());
}

QString DictationError::storedMessage() const
{
    if (m_kind == Kind::stt)
        return m_stt->storedMessage();
    return StoredMessage::encode(wording());
}

QString DictationError::logName() const
{
    switch (m_kind) {
    case Kind::noMicrophone:
        return QStringLiteral("noMicrophone(lidClosed: %1)").arg(m_code ? "true" : "false");
    case Kind::capture:
        // The raw status stays visible in the log: silent input reads "capture(16)".
        return QStringLiteral("capture(%1)").arg(m_code);
    case Kind::stt:
        return QStringLiteral("stt(%1)").arg(m_stt->logName());
    case Kind::micDenied:
        return QStringLiteral("micDenied");
    case Kind::accessibilityMissing:
        return QStringLiteral("accessibilityMissing");
    case Kind::modelNotReady:
        return QStringLiteral("modelNotReady");
    case Kind::modelPreparing:
        return QStringLiteral("modelPreparing");
    case Kind::tooShort:
        return QStringLiteral("tooShort");
    case Kind::emptyResult:
        return QStringLiteral("emptyResult");
    case Kind::cancelled:
        return QStringLiteral("cancelled");
    }
    return {};
}
