/*
 * Counts exact zero samples across calls and gives a verdict when the run gets long enough; a
 * nonzero sample, or a buffer arriving while no audio is expected, starts the count over.
 */
#include "Meetings/Audio/SilenceWatchdog.h"

#include <algorithm>

bool SilenceWatchdog::allZero(const std::vector<float> &samples)
{
    return std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; });
}

SilenceWatchdog::Verdict SilenceWatchdog::observe(const std::vector<float> &samples,
                                                  bool expectingAudio, double sampleRate)
{
    if (samples.empty())
        return Verdict::ok;
    if (!allZero(samples)) {
        heardAudio = true;
        zeroSamples = 0;
        return Verdict::ok;
    }
    if (!expectingAudio) {
        zeroSamples = 0;
        return Verdict::ok;
    }
    const double before = double(zeroSamples) / sampleRate;
    zeroSamples += static_cast<int64_t>(samples.size());
    const double after = double(zeroSamples) / sampleRate;
    // Reported by the one buffer that crosses the limit: at 30 s and 16,000 Hz, the one that
    // brings the count to 480,000.
    if (!heardAudio)
        return before < noAccessAfter && after >= noAccessAfter ? Verdict::noAccess : Verdict::ok;
    if (after >= stallAfter) {
        zeroSamples = 0;
        return Verdict::stalled;
    }
    return Verdict::ok;
}
