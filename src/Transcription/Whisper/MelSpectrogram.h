#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace Whisper {

// Log-mel features of 16 kHz audio: 400-sample periodic Hann window, hop 160,
// centred frames with reflect padding, the last frame dropped, a Slaney mel
// filter bank from 0 to 8 kHz, log10, clamped 8 below the peak, (x + 4) / 4.
class MelSpectrogram
{
public:
    static constexpr int sampleRate = 16000;
    static constexpr int fftSize = 400;
    static constexpr int hop = 160;
    static constexpr int bins = fftSize / 2 + 1;

    explicit MelSpectrogram(int melBands);

    int melBands() const { return m_bands; }
    // The filter bank, [melBands x bins].
    const std::vector<float> &filters() const { return m_filters; }

    // samples.size() / hop frames, time major: result[frame * melBands + band].
    // Needs at least fftSize / 2 + 1 samples for the reflect padding.
    std::vector<float> compute(std::span<const float> samples) const;
    // The same, clamped 8 below `peak` instead of the samples' own peak: a
    // window cut from a longer recording takes that recording's peak.
    std::vector<float> compute(std::span<const float> samples, float peak) const;
    // The highest log power of compute's frames of `samples`, taken block by
    // block so that a long recording needs little memory.
    float peak(std::span<const float> samples) const;

    // Frames [first, first + count) of compute's before their scaling: log10
    // of each band's power, floored at -10. Frame f reads the samples within
    // fftSize / 2 of f * hop, reflected at both ends of `samples`.
    std::vector<float> logPower(std::span<const float> samples, long first, long count) const;
    // compute's scaling of log powers: at least 8 below `peak`, (x + 4) / 4.
    static float scaled(float logPower, float peak)
    {
        return (std::max(logPower, peak - 8.0f) + 4.0f) / 4.0f;
    }

private:
    int m_bands;
    std::vector<float> m_filters;
    std::vector<float> m_basis; // [fftSize x 2*bins]: windowed cos and -sin
};

// The log-mel of the windows cut from one recording. A recording longer than
// one window is clamped by its whole log-mel's peak, as when all of it is
// computed at once; one of a single window keeps each window's own peak.
// Borrows `mel`, which must outlive it.
class RecordingMel
{
public:
    RecordingMel(const MelSpectrogram &mel, std::span<const float> recording,
                 std::size_t windowSamples);

    // Whether each window is clamped by its own peak.
    bool ownPeak() const { return !m_peak; }
    // compute's features of a window of the recording's samples.
    std::vector<float> window(std::span<const float> samples) const;

private:
    const MelSpectrogram &m_mel;
    std::optional<float> m_peak;
};

} // namespace Whisper
