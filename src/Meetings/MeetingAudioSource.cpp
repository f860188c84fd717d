/*
 * Builds the error of a source that could not start, with two texts: what() for the log and
 * description() for the user. The factories fix the kind, and description() picks its sentence by
 * it.
 */
#include "Meetings/MeetingAudioSource.h"

#include <QCoreApplication>

// The base copies the message before m_message takes it over; bases are initialised first, so the
// move cannot empty it too early.
MeetingAudioError::MeetingAudioError(Kind kind, QString message, int32_t status)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_message(std::move(message))
    , m_status(status)
{}

MeetingAudioError MeetingAudioError::engine(const QString &message)
{
    return {Kind::engine, message, 0};
}

// tap(1) yields "system audio status 1" in what(), while description() leaves the number out.
MeetingAudioError MeetingAudioError::tap(int32_t status)
{
    return {Kind::tap, QStringLiteral("system audio status %1").arg(status), status};
}

MeetingAudioError MeetingAudioError::format()
{
    return {Kind::format, QStringLiteral("unsupported audio format"), 0};
}

QString MeetingAudioError::description() const
{
    switch (m_kind) {
    case Kind::engine:
        return QCoreApplication::translate("MeetingAudioError",
                                           "Nie udało się uruchomić mikrofonu: ") +
               m_message;
    case Kind::tap:
        // The status is ours or the sound server's; the log has it, the user gets its meaning.
        if (m_status == accessDeniedStatus)
            return QCoreApplication::translate(
                "MeetingAudioError",
                "Nie udało się nagrać dźwięku systemu, bo serwer dźwięku odmówił dostępu. Zezwól "
                "Velmorze na nagrywanie dźwięku w ustawieniach systemu.");
        return QCoreApplication::translate(
            "MeetingAudioError",
            "Nie udało się nagrać dźwięku systemu, bo serwer dźwięku nie udostępnia tego, co "
            "grają inne aplikacje. Sprawdź w ustawieniach dźwięku, czy wyjście dźwięku jest "
            "włączone.");
    case Kind::format:
        return QCoreApplication::translate("MeetingAudioError", "Nieobsługiwany format dźwięku.");
    }
    // Reached only with a value outside the enum, since each kind returns above.
    return {};
}
