#pragma once

#include "Audio/AudioServer.h"
#include "Meetings/Audio/TrackTimeline.h"
#include "Meetings/Audio/VoiceProcessingSetup.h"
#include "Meetings/MeetingAudioSource.h"
#include "Support/DelayedRunner.h"
#include "Support/SerialExecutor.h"

#include <QString>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class EchoCanceller;
class RecordStreamConverter;

// The source of a meeting's "me" track: the default input, converted to
// 16 kHz mono, optionally with echo cancellation against what the default
// output plays. It survives device changes: when the input goes away, the
// default input changes or the stream fails, it builds anew on the current
// default input, retrying every 2 s, and fills the time without input with
// silence so that the samples delivered keep matching the time elapsed.
// Engine work runs on "com.velmora.app.meeting.mic.control", every callback
// on "com.velmora.app.meeting.mic". start() and stop() block their caller and
// may be called from any thread except those two queues.
class MeetingMicCapture final : public MeetingAudioSource
{
public:
    // Monotonic seconds; the meeting clock of every track.
    using Clock = std::function<double()>;

    MeetingMicCapture(std::shared_ptr<AudioServer> server, bool voiceProcessing, Clock now = {});
    ~MeetingMicCapture() override;
    MeetingMicCapture(const MeetingMicCapture &) = delete;
    MeetingMicCapture &operator=(const MeetingMicCapture &) = delete;

    void start(OnSamples onSamples) override;
    void stop() override;
    float level() const override;

    VoiceProcessingSetup::Outcome voiceProcessing() const;
    static constexpr std::chrono::milliseconds retryDelay{2000};

private:
    struct Hot
    {
        bool isActive = false;
        std::unique_ptr<RecordStreamConverter> pipeline;
        std::shared_ptr<EchoCanceller> canceller;
        OnSamples onSamples;
        int build = 0;
        TrackTimeline timeline;
    };
    struct Engine
    {
        std::unique_ptr<AudioRecordStream> input;
        std::unique_ptr<AudioRecordStream> farEnd;
        QString device;
        RecordFormat format;
        int listener = 0;
    };

    void buildLocked();
    void buildEngineLocked(bool voiceProcessing);
    void openFarEndLocked();
    void teardownLocked();
    void rebuildLocked(int session, int attempt);
    void fillOutageLocked();
    void handleConfigurationChange();
    void handleTap(const float *frames, size_t frameCount, int build);
    void deliverLater(int64_t silence, std::vector<float> samples);
    void setOutcome(VoiceProcessingSetup::Outcome outcome);

    const std::shared_ptr<AudioServer> m_server;
    const bool m_voiceProcessingWanted;
    const Clock m_now;

    mutable std::mutex m_hotLock;
    Hot m_hot;
    mutable std::mutex m_levelLock;
    float m_level = 0;
    mutable std::mutex m_outcomeLock;
    VoiceProcessingSetup::Outcome m_outcome;

    // On `control` only.
    std::optional<Engine> m_engine;
    int m_session = 0;
    int m_builds = 0;
    std::optional<VoiceProcessingSetup::Outcome> m_loggedVoiceProcessing;

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    SerialExecutor m_delivery{QStringLiteral("com.velmora.app.meeting.mic")};
    SerialExecutor m_control{QStringLiteral("com.velmora.app.meeting.mic.control")};
    // Last: gone first, so that no retry reaches a queue that is gone.
    DelayedRunner m_retries;
};
