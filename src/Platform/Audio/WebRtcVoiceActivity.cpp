/*
 * Judges single frames of mono 16 kHz audio for speech with WebRTC's audio processing engine.
 * makeClassifier builds a separate engine for each classifier; hasVoice then feeds it one frame
 * and reads the verdict. Failures in setup or processing surface as std::runtime_error.
 */
#include "Platform/Audio/WebRtcVoiceActivity.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include <stdexcept>
#include <string>

namespace {
// The engine takes 10 ms at a time, which at 16000 samples a second is 160 samples; frameSamples
// has to agree with this.
constexpr int rate = 16000;

class WebRtcFrameClassifier final : public VoiceFrameClassifier
{
public:
    WebRtcFrameClassifier()
        : m_apm(webrtc::AudioProcessing::Create())
    {
        if (!m_apm)
            throw std::runtime_error("the voice detector could not be created");
        // Only the detector: nothing may change the samples it judges.
        m_apm->high_pass_filter()->Enable(false);
        m_apm->noise_suppression()->Enable(false);
        m_apm->gain_control()->Enable(false);
        webrtc::VoiceDetection *detection = m_apm->voice_detection();
        if (detection->Enable(true) != webrtc::AudioProcessing::kNoError ||
            detection->set_frame_size_ms(10) != webrtc::AudioProcessing::kNoError ||
            detection->set_likelihood(webrtc::VoiceDetection::kLowLikelihood) !=
                webrtc::AudioProcessing::kNoError)
            throw std::runtime_error("the voice detector refused its settings");
    }

    bool hasVoice(const float *frame) override
    {
        // The engine writes its output back, so it works in place on a copy and the caller's frame
        // is left alone.
        float copy[frameSamples];
        std::copy(frame, frame + frameSamples, copy);
        const float *in[] = {copy};
        float *out[] = {copy};
        const int status =
            m_apm->ProcessStream(in, frameSamples, rate, webrtc::AudioProcessing::kMono, rate,
                                 webrtc::AudioProcessing::kMono, out);
        if (status != webrtc::AudioProcessing::kNoError)
            throw std::runtime_error("the voice detector failed on a frame (" +
                                     std::to_string(status) + ")");
        // This is the verdict on the frame just processed, so it is read only after ProcessStream
        // has succeeded.
        return m_apm->voice_detection()->stream_has_voice();
    }

private:
    std::unique_ptr<webrtc::AudioProcessing> m_apm;
};
} // namespace

std::unique_ptr<VoiceFrameClassifier> WebRtcVoiceActivity::makeClassifier()
{
    return std::make_unique<WebRtcFrameClassifier>();
}
