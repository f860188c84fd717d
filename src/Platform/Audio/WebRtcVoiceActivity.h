#pragma once

#include "Meetings/VoiceActivityManager.h"

// The voice detection of webrtc-audio-processing: model-free, so making it
// ready cannot fail beyond the engine refusing to start.
class WebRtcVoiceActivity final : public VoiceActivityManager
{
public:
    // Throws std::runtime_error when the engine cannot be created.
    std::unique_ptr<VoiceFrameClassifier> makeClassifier() override;
};
