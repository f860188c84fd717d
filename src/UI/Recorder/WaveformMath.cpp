/*
 * Computes each bar's height from a phase, a level and a time, with no state kept between calls.
 * barHeight takes the bar's envelope, then picks the resting stub, the recording formula or the
 * processing formula. isAnimating mirrors those choices, so a caller can tell when time or level
 * still changes the result.
 */
#include "UI/Recorder/WaveformMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace WaveformMath {
namespace {

constexpr double stub = 3;

bool isProcessing(DictationPhase phase)
{
    return phase == DictationPhase::transcribing || phase == DictationPhase::enhancing;
}

// At full level, envelope and ripple a maxHeight of 28 gives 25 * 1 + 3 = 28; at level 0 the
// middle bar still gets 25 * 0.35 + 3 = 11.75.
double recordingHeight(double maxHeight, double envelope, float level, double ripple)
{
    const double l = std::clamp(double(level), 0.0, 1.0);
    const double p = std::pow(l, 0.7);
    const double h = (maxHeight - stub) * envelope * (0.65 * p * ripple + 0.35) + stub;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    return std::clamp(h, stub, std::max(stub, maxHeight));
}

// Runs between 3 and 9 whatever maxHeight is.
double processingHeight(double envelope, int index, double time)
{
    return (std::sin(2.4 * time - 0.55 * index) * 0.5 + 0.5) * (0.7 * envelope + 0.3) * 6 + stub;
}

} // namespace

double envelope(int index, int count)
{
    const double c = (std::max(count, 1) - 1) / 2.0;
    if (c <= 0)
        return 1;
    // Capping at c gives an index outside the row the end bar's value.
    const double d = std::min(c, std::abs(index - c));
    const double sigma = (count > 15 ? 0.22 : 0.16) * count;
    return std::exp(-(d / sigma) * (d / sigma));
}

double barHeight(const Bars &bars, int index, const Moment &moment)
{
    const double e = envelope(index, bars.count);
    const DictationPhase phase = moment.phase;
    if (phase == DictationPhase::idle || phase == DictationPhase::paused)
        return stub;
    const int centre = (std::max(bars.count, 1) - 1) / 2;
    if (moment.still) {
        if (phase == DictationPhase::recording) {
            // Solves for the time at which the centre bar's sine peaks, so a still waveform shows
            // its ripple at 1 there.
            const double t0 = (std::numbers::pi / 2 - 0.7 * centre) / 8;
            const double ripple = std::sin(0.7 * index + 8 * t0) * 0.5 + 0.5;
            return recordingHeight(bars.maxHeight, e, 0.85f, ripple);
        }
        const double t0 = (0.55 * centre + std::numbers::pi / 2) / 2.4;
        return processingHeight(e, index, t0);
    }
    if (phase == DictationPhase::recording) {
        const double ripple =
            moment.reduceMotion ? 1.0 : std::sin(0.7 * index + 8 * moment.time) * 0.5 + 0.5;
        return recordingHeight(bars.maxHeight, e, moment.level, ripple);
    }
    return moment.reduceMotion ? stub : processingHeight(e, index, moment.time);
}

bool isAnimating(DictationPhase phase, bool still, bool reduceMotion)
{
    if (still)
        return false;
    // Reduced motion flattens the ripple only; the level still moves the bars.
    if (phase == DictationPhase::recording)
        return true;
    return isProcessing(phase) && !reduceMotion;
}

double rowWidth(const Bars &bars)
{
    return bars.count * bars.width + std::max(bars.count - 1, 0) * bars.gap;
}

double opacity(DictationPhase phase)
{
    return phase == DictationPhase::idle || phase == DictationPhase::paused ? 0.55 : 0.96;
}

} // namespace WaveformMath
