/*
 * Splits multichannel input into one plane per channel and hands mono input on uncopied, then lets
 * the pipeline convert it. The planes and the pointers to them are members reused from call to
 * call.
 */
#include "Audio/RecordStreamConverter.h"

std::unique_ptr<RecordStreamConverter> RecordStreamConverter::create(const RecordFormat &format)
{
    // Rejected before the channel count is used to size buffers.
    if (format.sampleRate <= 0 || format.channels < 1)
        return nullptr;
    const AudioFormat native{double(format.sampleRate), format.channels,
                             AudioFormat::Sample::Float32, format.channels == 1};
    auto pipeline = AudioConversionPipeline::create(native, AudioFormat::target());
    if (!pipeline)
        return nullptr;
    // The constructor is private, so make_unique could not reach it.
    return std::unique_ptr<RecordStreamConverter>(new RecordStreamConverter(std::move(pipeline)));
}

RecordStreamConverter::RecordStreamConverter(std::unique_ptr<AudioConversionPipeline> pipeline)
    : m_pipeline(std::move(pipeline))
{
    const auto channels = size_t(m_pipeline->nativeFormat().channels);
    m_planar.assign(size_t(8192) * channels, 0.0f);
    m_channels.assign(channels, nullptr);
}

std::optional<std::span<const float>> RecordStreamConverter::convert(const float *frames,
                                                                     size_t frameCount)
{
    if (frameCount == 0)
        return std::nullopt;
    const int channels = m_pipeline->nativeFormat().channels;
    const void *mono = frames;
    AudioBufferView view{&mono, static_cast<int>(frameCount)};
    if (channels > 1) {
        // Separate channel buffers: the pipeline keeps the louder channel.
        const size_t needed = frameCount * size_t(channels);
        // Blocks of up to 8192 frames fit the initial size; larger ones grow it for good.
        if (m_planar.size() < needed)
            m_planar.resize(needed);
        for (int c = 0; c < channels; ++c) {
            // Three stereo frames L0 R0 L1 R1 L2 R2 become L0 L1 L2 R0 R1 R2, with planes at
            // offsets 0 and 3.
            float *plane = m_planar.data() + size_t(c) * frameCount;
            for (size_t i = 0; i < frameCount; ++i)
                plane[i] = frames[i * size_t(channels) + size_t(c)];
            // Set on each call, since the offsets follow frameCount and a resize can move the
            // storage.
            m_channels[size_t(c)] = plane;
        }
        view.channelData = m_channels.data();
    }
    return m_pipeline->convert(view);
}
