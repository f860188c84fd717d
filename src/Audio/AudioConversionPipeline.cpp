/*
 * Converts device buffers to mono float at the target rate with libswresample. create() checks the
 * formats, opens the resampler and sizes the output buffer; convert() then reuses both for each
 * buffer, so calls must follow the order of the stream. Planar float input with several channels
 * is reduced to its louder channel before the resampler sees it, while other layouts are mixed by
 * libswresample.
 */
#include "Audio/AudioConversionPipeline.h"

#include "Audio/AudioLog.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cmath>

namespace {

constexpr int initialFrames = 8192;
constexpr int spareFrames = 64;

AVSampleFormat sampleFormat(const AudioFormat &format)
{
    // With one channel, planar and interleaved data look the same, so mono takes the packed
    // format.
    const bool planar = !format.interleaved && format.channels > 1;
    if (format.sample == AudioFormat::Sample::Int16)
        return planar ? AV_SAMPLE_FMT_S16P : AV_SAMPLE_FMT_S16;
    return planar ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_FLT;
}

QString averror(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace

AudioConversionPipeline::AudioConversionPipeline(const AudioFormat &native,
                                                 const AudioFormat &target)
    : m_native(native)
    , m_target(target)
    , m_ratio(target.sampleRate / native.sampleRate)
    , m_mixdown(native.channels > 1 && native.sample == AudioFormat::Sample::Float32 &&
                !native.interleaved)
{}

AudioConversionPipeline::~AudioConversionPipeline()
{
    swr_free(&m_converter);
}

std::unique_ptr<AudioConversionPipeline> AudioConversionPipeline::create(const AudioFormat &native,
                                                                         const AudioFormat &target)
{
    // These checks run before the constructor, which divides by the native rate.
    if (native.sampleRate <= 0 || native.channels < 1 || target.sampleRate <= 0 ||
        target.channels != 1 || target.sample != AudioFormat::Sample::Float32)
        return nullptr;
    std::unique_ptr<AudioConversionPipeline> pipeline(new AudioConversionPipeline(native, target));
    AudioFormat input = native;
    // The resampler is opened for one channel here, because convert() hands it just the channel it
    // picked.
    if (pipeline->m_mixdown)
        input = {native.sampleRate, 1, AudioFormat::Sample::Float32, false};

    AVChannelLayout inLayout;
    AVChannelLayout outLayout;
    av_channel_layout_default(&inLayout, input.channels);
    av_channel_layout_default(&outLayout, 1);
    const int status = swr_alloc_set_opts2(
        &pipeline->m_converter, &outLayout, AV_SAMPLE_FMT_FLT, static_cast<int>(target.sampleRate),
        &inLayout, sampleFormat(input), static_cast<int>(native.sampleRate), 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (status < 0 || swr_init(pipeline->m_converter) < 0)
        return nullptr;
    pipeline->m_output.resize(static_cast<size_t>(pipeline->neededCapacity(initialFrames)));
    return pipeline;
}

// Upper estimate of the samples one call yields: from 48000 to 16000 Hz, 8192 frames need 2731 +
// 64 = 2795. The spare frames leave room for rounding and for samples the resampler held back.
int AudioConversionPipeline::neededCapacity(int frames) const
{
    return static_cast<int>(std::ceil(m_ratio * frames)) + spareFrames;
}

float AudioConversionPipeline::rms(const float *samples, int count)
{
    if (count <= 0)
        return 0;
    // Summed in double, as small squares would get lost in a large float sum.
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return static_cast<float>(std::sqrt(sum / count));
}

int AudioConversionPipeline::louderChannel(const float *const *channels, int channelCount,
                                           int frames)
{
    int best = 0;
    // Below any real RMS, so silent channels still give index 0. The strict comparison that
    // follows keeps the lower index on a tie.
    float bestRms = -1;
    for (int i = 0; i < channelCount; ++i) {
        const float value = rms(channels[i], frames);
        if (value > bestRms) {
            bestRms = value;
            best = i;
        }
    }
    return best;
}

std::optional<std::span<const float>>
AudioConversionPipeline::convert(const AudioBufferView &buffer)
{
    if (!buffer.channelData || buffer.frames <= 0)
        return std::nullopt;
    const void *const *source = buffer.channelData;
    const void *chosen = nullptr;
    if (m_mixdown) {
        // The choice is made anew for each buffer: with RMS 0.0 on channel 0 and 0.2 on channel 1,
        // channel 1 is passed on alone.
        const auto *channels = reinterpret_cast<const float *const *>(buffer.channelData);
        chosen = channels[louderChannel(channels, m_native.channels, buffer.frames)];
        source = &chosen;
    }
    // The buffer grows but never shrinks. It must be resized before its data pointer is taken,
    // since growing may move it.
    const int needed = neededCapacity(buffer.frames);
    if (outputCapacity() < needed)
        m_output.resize(static_cast<size_t>(needed));

    auto *out = reinterpret_cast<uint8_t *>(m_output.data());
    const int produced = swr_convert(
        m_converter, &out, outputCapacity(),
        reinterpret_cast<const uint8_t **>(const_cast<const void **>(source)), buffer.frames);
    if (produced < 0) {
        // Logged once per pipeline, as a lasting failure would otherwise add a line for every
        // buffer.
        if (!m_errorLogged) {
            m_errorLogged = true;
            qCCritical(Log::audio(), "Audio converter failed: %s",
                       qUtf8Printable(averror(produced)));
        }
        return std::nullopt;
    }
    return std::span<const float>(m_output.data(), static_cast<size_t>(produced));
}
