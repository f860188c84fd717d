#pragma once

#include "Dictation/CapturedAudio.h"
#include "Support/UserError.h"

#include <QString>

#include <stdexcept>
#include <vector>

// Reads a saved recording back as a take: 16 kHz mono float samples.
namespace RecordingReader {

class ReadError : public std::runtime_error, public UserError
{
public:
    enum class Kind {
        unreadable,
        empty,
        // More frames than one read can hold (a 32-bit frame count).
        tooLong,
        // The file could not be opened or read; the library's reason.
        openFailed,
    };

    ReadError(Kind kind, const QString &reason = {});

    Kind kind() const { return m_kind; }
    // Polish, for the user.
    QString userMessage() const override;
    QString logName() const override { return QString::fromUtf8(what()); }

private:
    Kind m_kind;
    QString m_reason;
};

// Blocking; run it off the main thread.
CapturedAudio load(const QString &path);

// Channel 0 of interleaved float frames at `sampleRate`, as 16 kHz mono.
std::vector<float> monoSamples(const std::vector<float> &interleaved, int channels, int sampleRate);

} // namespace RecordingReader
