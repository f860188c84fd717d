#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

// Why a meeting track's source could not start.
class MeetingAudioError : public std::runtime_error
{
public:
    enum class Kind { engine, tap, format };

    static MeetingAudioError engine(const QString &message);
    // The tap's status when the sound server refused the capture.
    static constexpr int32_t accessDeniedStatus = 1;

    static MeetingAudioError tap(int32_t status);
    static MeetingAudioError format();

    Kind kind() const { return m_kind; }
    // The user-facing Polish text, translated for the current interface; what()
    // keeps the status for the log.
    QString description() const;

private:
    MeetingAudioError(Kind kind, QString message, int32_t status);

    Kind m_kind;
    QString m_message;
    int32_t m_status = 0;
};

// One live audio source of a meeting track. Blocks of 16 kHz mono samples
// reach the callback one at a time, in capture order, from one serial queue
// of the source (never the sound server's thread). A block of inserted
// silence holds at most 16,000 samples. May be called from any thread except
// the source's own queues.
class MeetingAudioSource
{
public:
    using OnSamples = std::function<void(const std::vector<float> &)>;

    virtual ~MeetingAudioSource() = default;
    // Throws MeetingAudioError.
    virtual void start(OnSamples onSamples) = 0;
    // Blocks already queued for delivery are still delivered.
    virtual void stop() = 0;
    // 0 … 1, for the level meters.
    virtual float level() const = 0;
};
