#pragma once

#include "Audio/AudioServer.h"
#include "Meetings/MeetingAudioSource.h"
#include "Support/SerialExecutor.h"

#include <QString>

#include <memory>
#include <mutex>

// The source of a meeting's "them" track: what the default output plays, read
// from its monitor and converted to 16 kHz mono. When the default output
// changes, the pending samples go out and capture moves to the new output's
// monitor. Samples reach the callback in blocks of at least 1,600 on the
// queue "com.velmora.app.meeting.tap", never on the sound server's thread.
// start() and stop() may be called from any thread except that queue.
class SystemAudioTap final : public MeetingAudioSource
{
public:
    explicit SystemAudioTap(std::shared_ptr<AudioServer> server);
    ~SystemAudioTap() override;
    SystemAudioTap(const SystemAudioTap &) = delete;
    SystemAudioTap &operator=(const SystemAudioTap &) = delete;

    void start(OnSamples onSamples) override;
    // Delivers what is pending, then returns.
    void stop() override;
    float level() const override;

private:
    struct Level
    {
        mutable std::mutex lock;
        float value = 0;
    };
    class Stream;
    struct Handles
    {
        std::unique_ptr<AudioRecordStream> record;
        std::shared_ptr<Stream> stream;
        int listener = 0;
        QString sink;
        // Raised by every start and stop; a late move of an old capture is dropped.
        int generation = 0;
    };

    AudioRecordStream::Callbacks callbacksFor(const std::shared_ptr<Stream> &stream,
                                              std::shared_ptr<int> channels, int generation,
                                              int number);
    std::unique_ptr<AudioRecordStream> openMonitor(const QString &sink,
                                                   const std::shared_ptr<Stream> &stream,
                                                   int generation, int number);
    void followDefaultOutput(int generation);

    std::shared_ptr<AudioServer> m_server;
    std::shared_ptr<Level> m_level = std::make_shared<Level>();
    std::mutex m_lock;
    Handles m_handles;
    int m_generation = 0;
    // Numbers the record streams of one capture; on the queue only.
    int m_streamNumber = 1;
    SerialExecutor m_queue{QStringLiteral("com.velmora.app.meeting.tap")};
};
