#pragma once

#include "Support/UserError.h"

#include <QString>

#include <exception>
#include <string>

// A failure of the capture engine; message() is the Polish text shown to the
// user, logName() the English name for the log.
class AudioCaptureError : public std::exception, public UserError
{
public:
    enum class Kind {
        DeviceSelection,
        FileCreation,
        EngineStart,
        InvalidFormat,
        ConverterUnavailable,
        // The take file could not be written; the recording is incomplete.
        FileWrite,
    };

    AudioCaptureError(Kind kind, QString detail = {});

    Kind kind() const { return m_kind; }
    const QString &detail() const { return m_detail; }
    QString message() const;
    QString userMessage() const override { return message(); }
    QString logName() const override;
    const char *what() const noexcept override { return m_what.c_str(); }

    bool operator==(const AudioCaptureError &other) const
    {
        return m_kind == other.m_kind && m_detail == other.m_detail;
    }

private:
    Kind m_kind;
    QString m_detail;
    std::string m_what;
};
