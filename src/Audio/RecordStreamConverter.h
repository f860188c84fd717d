#pragma once

#include "Audio/AudioConversionPipeline.h"
#include "Audio/AudioServer.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

// Turns the interleaved float frames of a record stream into 16 kHz mono
// float samples. Not safe for concurrent use.
class RecordStreamConverter
{
public:
    // Null when the format is unusable or no converter can be made.
    static std::unique_ptr<RecordStreamConverter> create(const RecordFormat &format);

    // Valid until the next call; nothing on failure.
    std::optional<std::span<const float>> convert(const float *frames, size_t frameCount);
    const AudioConversionPipeline &pipeline() const { return *m_pipeline; }

private:
    explicit RecordStreamConverter(std::unique_ptr<AudioConversionPipeline> pipeline);

    std::unique_ptr<AudioConversionPipeline> m_pipeline;
    std::vector<float> m_planar;
    std::vector<const void *> m_channels;
};
