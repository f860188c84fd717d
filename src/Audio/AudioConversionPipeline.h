#pragma once

#include "Audio/AudioFormat.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

struct SwrContext;

// Converts buffers of a device's native format into the target format
// (16 kHz mono float), as a stream: the resampler keeps its state between
// calls. Multi-channel float input in separate channel buffers is not mixed:
// the louder channel of each buffer is used, so a microphone with signal on
// one channel only keeps its level. Not safe for concurrent use.
class AudioConversionPipeline
{
public:
    // Null when a format or the converter cannot be made.
    static std::unique_ptr<AudioConversionPipeline> create(const AudioFormat &native,
                                                           const AudioFormat &target);
    ~AudioConversionPipeline();
    AudioConversionPipeline(const AudioConversionPipeline &) = delete;
    AudioConversionPipeline &operator=(const AudioConversionPipeline &) = delete;

    // The converted samples, valid until the next call; nothing on failure
    // or for a buffer without data.
    std::optional<std::span<const float>> convert(const AudioBufferView &buffer);

    bool choosesLouderChannel() const { return m_mixdown; }
    int outputCapacity() const { return static_cast<int>(m_output.size()); }
    const AudioFormat &nativeFormat() const { return m_native; }

    // The index of the channel with the greatest RMS; ties go to the lower index.
    static int louderChannel(const float *const *channels, int channelCount, int frames);
    static float rms(const float *samples, int count);

private:
    AudioConversionPipeline(const AudioFormat &native, const AudioFormat &target);
    int neededCapacity(int frames) const;

    AudioFormat m_native;
    AudioFormat m_target;
    SwrContext *m_converter = nullptr;
    double m_ratio = 1;
    bool m_mixdown = false;
    std::vector<float> m_output;
    bool m_errorLogged = false;
};
