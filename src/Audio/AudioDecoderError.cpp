/*
 * Turns an error kind and its payload into texts for two readers. wording() picks the Polish
 * source text and its arguments, which message() renders for the user and storedMessage() encodes.
 * logName() gives a fixed English name, which the constructor joins with the payload for what(). A
 * new kind needs a case in both switches.
 */
#include "Audio/AudioDecoderError.h"

#include <QCoreApplication>

// m_what is built last because logName() reads m_kind and the payload has by then moved into
// m_payload; the initialization order is that of the members in the class. CannotRead with payload
// "eof" gives "cannotRead: eof", while an empty payload leaves the colon and space at the end.
AudioDecoderError::AudioDecoderError(Kind kind, QString payload)
    : m_kind(kind)
    , m_payload(std::move(payload))
    , m_what((logName() + QLatin1String(": ") + m_payload).toStdString())
{}

StoredMessage::Source AudioDecoderError::wording() const
{
    // QT_TRANSLATE_NOOP marks the text for extraction and returns it unchanged, so the Source
    // holds the untranslated wording. The context given here has to equal the one in the macros.
    const auto said = [](const char *text, QStringList arguments = {}) {
        return StoredMessage::Source{"AudioDecoderError", text, std::move(arguments)};
    };
    switch (m_kind) {
    case Kind::UnsupportedFormat:
        return said(QT_TRANSLATE_NOOP("AudioDecoderError", "Nieobsługiwany format pliku (.%1)."),
                    {m_payload});
    case Kind::CannotRead:
        return said(QT_TRANSLATE_NOOP("AudioDecoderError", "Nie udało się odczytać pliku audio: "),
                    {m_payload});
    case Kind::CannotWrite:
        return said(QT_TRANSLATE_NOOP("AudioDecoderError", "Nie udało się zapisać pliku WAV: "),
                    {m_payload});
    case Kind::NoAudioTrack:
        return said(QT_TRANSLATE_NOOP("AudioDecoderError", "Plik nie zawiera ścieżki audio."));
    case Kind::EmptyAudio:
        return said(QT_TRANSLATE_NOOP("AudioDecoderError", "Plik audio jest pusty."));
    case Kind::UnsupportedBySystem:
        return said(QT_TRANSLATE_NOOP(
            "AudioDecoderError",
            "Ten format nie jest obsługiwany przez system Linux na tym komputerze."));
    case Kind::Missing:
        return said(QT_TRANSLATE_NOOP("AudioDecoderError", "Nie znaleziono pliku audio."));
    case Kind::NotAFile:
        return said(QT_TRANSLATE_NOOP(
            "AudioDecoderError",
            "To nie jest plik z nagraniem, tylko folder, kolejka lub urządzenie."));
    case Kind::TooLarge:
        return said(
            QT_TRANSLATE_NOOP("AudioDecoderError", "Plik audio jest za duży, by go odczytać."));
    }
    // Reached by a value outside the enum; with no default case, compilers can warn about a kind
    // left out.
    return {};
}

QString AudioDecoderError::message() const
{
    return StoredMessage::words(wording());
}

QString AudioDecoderError::storedMessage() const
{
    return StoredMessage::encode(wording());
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
