#pragma once

#include "Support/StoredMessage.h"
#include "Support/UserError.h"
#include "Transcription/STTError.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <string>

// The error of a take. message() is the Polish text the user sees.
class DictationError : public std::exception, public UserError
{
public:
    enum class Kind {
        noMicrophone,
        capture,
        stt,
        micDenied,
        accessibilityMissing,
        modelNotReady,
        modelPreparing,
        tooShort,
        emptyResult,
        cancelled,
    };

    // A case without payload.
    explicit DictationError(Kind kind)
        : DictationError(kind, 0)
    {}

    static DictationError noMicrophone(bool lidClosed)
    {
        return DictationError(Kind::noMicrophone, lidClosed ? 1 : 0);
    }
    static DictationError capture(qint32 status) { return DictationError(Kind::capture, status); }
    // The sound server's no-data status: the input delivered no sound at all.
    static constexpr qint32 noDataStatus = 16;
    // A take whose microphone gave no sound; the log keeps its status.
    static DictationError silentInput() { return capture(noDataStatus); }
    static DictationError stt(STTError error) { return DictationError(std::move(error)); }
    static DictationError of(Kind kind) { return DictationError(kind); }

    Kind kind() const { return m_kind; }
    const std::optional<STTError> &sttError() const { return m_stt; }

    QString message() const;
    QString errorDescription() const { return message(); }
    QString userMessage() const override { return message(); }
    QString storedMessage() const override;
    QString logName() const override;
    const char *what() const noexcept override { return m_what.c_str(); }

    bool operator==(const DictationError &other) const
    {
        return m_kind == other.m_kind && m_code == other.m_code && m_stt == other.m_stt;
    }

private:
    StoredMessage::Source wording() const;

    DictationError(Kind kind, qint32 code);
    explicit DictationError(STTError error);

    Kind m_kind;
    qint32 m_code = 0;
    std::optional<STTError> m_stt;
    std::string m_what;
};
