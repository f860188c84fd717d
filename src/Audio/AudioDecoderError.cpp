#include "Audio/AudioDecoderError.h"

#include <QCoreApplication>

AudioDecoderError::AudioDecoderError(Kind kind, QString payload)
    : m_kind(kind)
    , m_payload(std::move(payload))
    , m_what((logName() + QLatin1String(": ") + m_payload).toStdString())
{}

QString AudioDecoderError::message() const
{
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("AudioDecoderError", text);
    };
    switch (m_kind) {
    case Kind::UnsupportedFormat:
        return tr("Nieobsługiwany format pliku (.") + m_payload + QStringLiteral(").");
    case Kind::CannotRead:
        return tr("Nie udało się odczytać pliku audio: ") + m_payload;
    case Kind::CannotWrite:
        return tr("Nie udało się zapisać pliku WAV: ") + m_payload;
    case Kind::NoAudioTrack:
        return tr("Plik nie zawiera ścieżki audio.");
    case Kind::EmptyAudio:
        return tr("Plik audio jest pusty.");
    case Kind::UnsupportedBySystem:
        return tr("Ten format nie jest obsługiwany przez system Linux na tym komputerze.");
    case Kind::Missing:
        return tr("Nie znaleziono pliku audio.");
    case Kind::NotAFile:
        return tr("To nie jest plik z nagraniem, tylko folder, kolejka lub urządzenie.");
    case Kind::TooLarge:
        return tr("Plik audio jest za duży, by go odczytać.");
    }
    return {};
}

QString AudioDecoderError::logName() const
{
    switch (m_kind) {
    case Kind::UnsupportedFormat:
        return QStringLiteral("unsupportedFormat");
    case Kind::CannotRead:
        return QStringLiteral("cannotRead");
    case Kind::CannotWrite:
        return QStringLiteral("cannotWrite");
    case Kind::NoAudioTrack:
        return QStringLiteral("noAudioTrack");
    case Kind::EmptyAudio:
        return QStringLiteral("emptyAudio");
    case Kind::UnsupportedBySystem:
        return QStringLiteral("unsupportedBySystem");
    case Kind::Missing:
        return QStringLiteral("missing");
    case Kind::NotAFile:
        return QStringLiteral("notAFile");
    case Kind::TooLarge:
        return QStringLiteral("tooLarge");
    }
    return {};
}
