#pragma once

#include <memory>

// Judges single 10 ms frames (160 samples at 16 kHz mono) as voice or not.
// Keeps filter state, so one classifier serves one stream; not thread-safe.
class VoiceFrameClassifier
{
public:
    static constexpr int frameSamples = 160;
    virtual ~VoiceFrameClassifier() = default;
    // Throws when the engine refuses the frame.
    virtual bool hasVoice(const float *frame) = 0;
};

// The voice-activity engine behind the meeting detector: makes one frame
// classifier per stream. A packaged model would be loaded here.
class VoiceActivityManager
{
public:
    virtual ~VoiceActivityManager() = default;
    virtual std::unique_ptr<VoiceFrameClassifier> makeClassifier() = 0;
};
