#pragma once

#include <cstdint>
#include <vector>

// Judges runs of exact zeros that arrive while other programs play sound:
// before any real audio they suggest missing access, after it a stalled
// capture. Time is counted in samples. A value.
struct SilenceWatchdog
{
    enum class Verdict { ok, noAccess, stalled };

    double noAccessAfter = 30;
    double stallAfter = 6;
    bool heardAudio = false;
    int64_t zeroSamples = 0;

    Verdict observe(const std::vector<float> &samples, bool expectingAudio, double sampleRate);

    static bool allZero(const std::vector<float> &samples);

    bool operator==(const SilenceWatchdog &) const = default;
};
