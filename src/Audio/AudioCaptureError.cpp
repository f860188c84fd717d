/*
 * Turns a capture failure's kind and detail into two texts: a translated sentence for the user and
 * a fixed English name for the log. The constructor also joins the log name and the detail into
 * the string that what() returns.
 */
#include "Audio/AudioCaptureError.h"

#include <QCoreApplication>

// m_what is built by logName(), which reads m_kind, so m_kind has to stay declared before m_what
// in the class.
AudioCaptureError::AudioCaptureError(Kind kind, QString detail)
    : m_kind(kind)
    , m_detail(std::move(detail))
    , m_what((logName() + QLatin1String(": ") + m_detail).toStdString())
{}

QString AudioCaptureError::message() const
{
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("AudioCapture", text);
    };
    switch (m_kind) {
    case Kind::DeviceSelection:
        return tr("Nie udało się wybrać mikrofonu: ") + m_detail;
    case Kind::FileCreation:
        return tr("Nie udało się utworzyć pliku nagrania: ") + m_detail;
    case Kind::EngineStart:
        return tr("Nie udało się uruchomić nagrywania: ") + m_detail;
    case Kind::InvalidFormat:
        // The detail is dropped here and for ConverterUnavailable, but what() still carries it.
        return tr("Mikrofon zgłasza nieprawidłowy format dźwięku.");
    case Kind::ConverterUnavailable:
        return tr("Nie udało się przygotować konwersji dźwięku.");
    case Kind::FileWrite:
        return tr("Nie udało się zapisać nagrania: ") + m_detail;
    }
    return {};
}

QString AudioCaptureError::logName() const
{
    switch (m_kind) {
    case Kind::DeviceSelection:
        return QStringLiteral("deviceSelection");
    case Kind::FileCreation:
        return QStringLiteral("fileCreation");
    case Kind::EngineStart:
        return QStringLiteral("engineStart");
    case Kind::InvalidFormat:
        return QStringLiteral("invalidFormat");
    case Kind::ConverterUnavailable:
        return QStringLiteral("converterUnavailable");
    case Kind::FileWrite:
        return QStringLiteral("fileWrite");
    }
    return {};
}
