/*
 * Turns gaps on the owner's clock into counts of silent samples. interrupt opens an outage, fill
 * covers it piecemeal while it lasts, and place covers the remainder and closes it. They share
 * end, so time already filled is not counted again.
 */
#include "Meetings/Audio/TrackTimeline.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double maxGapSeconds = 600;
constexpr int64_t chunkSamples = 16000;
} // namespace

int64_t TrackTimeline::samples(std::optional<double> from, double to) const
{
    if (!from)
        return 0;
    const double gap = to - *from;
    if (!std::isfinite(gap))
        return 0;
    return static_cast<int64_t>(std::llround(sampleRate * std::clamp(gap, 0.0, maxGapSeconds)));
}

std::vector<int64_t> TrackTimeline::silenceChunks(int64_t count)
{
    std::vector<int64_t> chunks;
    for (int64_t left = count; left > 0; left -= chunkSamples)
        chunks.push_back(std::min(left, chunkSamples));
    return chunks;
}

void TrackTimeline::interrupt()
{
    if (isInterrupted)
        return;
    isInterrupted = true;
    filledInHole = 0;
}

int64_t TrackTimeline::place(double start, double duration)
{
    int64_t gap = 0;
    if (isInterrupted) {
        isInterrupted = false;
        // With end at 10 s and start at 12.5 s this is 40000 samples at 16 kHz.
        gap = samples(end, start);
        filledInHole += gap;
    }
    end = start + duration;
    return gap;
}

int64_t TrackTimeline::fill(double now)
{
    if (!isInterrupted || !end)
        return 0;
    // end advances by the samples returned, not to now, so time beyond the cap is left for the
    // next call.
    const int64_t gap = samples(end, now);
    *end += double(gap) / sampleRate;
    filledInHole += gap;
    return gap;
}
