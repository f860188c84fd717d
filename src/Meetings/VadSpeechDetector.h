#pragma once

#include "Meetings/SpeechDetecting.h"
#include "Meetings/VoiceActivityManager.h"
#include "Support/SerialExecutor.h"

#include <memory>

// The live transcriber's detector over a frame-by-frame voice-activity
// engine. One instance serves both tracks: the engine's calls run one at a
// time on the detector's own thread, and each track's stream state owns its
// frame classifier, the samples short of a frame and the hysteresis that
// turns frame decisions into speech start and end events.
class VadSpeechDetector final : public SpeechDetecting
{
public:
    // How frame decisions become events.
    struct Segmentation
    {
        double minSpeechSeconds = 0.15;
        double minSilenceSeconds = 0.6;
        double maxSpeechSeconds = 14;
        double speechPadSeconds = 0.1;
        double splitThreshold = 0.3;
        double negativeThresholdOffset = 0.15;
        double minSilenceAtMaxSpeech = 0.098;
        bool useMaxPossibleSilenceAtMaxSpeech = true;
    };
    static const Segmentation segmentation;

    explicit VadSpeechDetector(std::shared_ptr<VoiceActivityManager> manager);

    QCoro::Task<std::shared_ptr<SpeechStreamState>> startStream() override;
    QCoro::Task<Detection> detect(std::vector<float> chunk,
                                  std::shared_ptr<SpeechStreamState> state) override;

    // The engine's own decision for every whole 10 ms frame of `samples`,
    // before any hysteresis; for measuring the engine.
    static std::vector<bool> frameDecisions(VoiceActivityManager &manager,
                                            const std::vector<float> &samples);

private:
    const std::shared_ptr<VoiceActivityManager> manager;
    SerialExecutor m_executor{QStringLiteral("com.velmora.app.meeting.vad")};
};
