#pragma once

#include "Support/StoredMessage.h"
#include "Support/UserError.h"

#include <QString>

#include <exception>
#include <string>

// A failure to decode or store an audio file; message() is the Polish text
// shown to the user, logName() the English name for the log.
class AudioDecoderError : public std::exception, public UserError
{
public:
    enum class Kind {
        UnsupportedFormat, // payload: the lower-cased extension
        CannotRead,        // payload: detail
        CannotWrite,       // payload: detail
        NoAudioTrack,
        EmptyAudio,
        UnsupportedBySystem,
        Missing,
        NotAFile, // a folder, a FIFO or a device
        TooLarge,
    };

    explicit AudioDecoderError(Kind kind, QString payload = {});

    Kind kind() const { return m_kind; }
    const QString &payload() const { return m_payload; }
    QString message() const;
    QString userMessage() const override { return message(); }
    QString storedMessage() const override;
    QString logName() const override;
    const char *what() const noexcept override { return m_what.c_str(); }

    bool operator==(const AudioDecoderError &other) const
    {
        return m_kind == other.m_kind && m_payload == other.m_payload;
    }

private:
    StoredMessage::Source wording() const;

    Kind m_kind;
    QString m_payload;
    std::string m_what;
};
