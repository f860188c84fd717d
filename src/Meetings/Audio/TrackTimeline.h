#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Keeps a track on the clock: how much silence must stand in for time in
// which its source delivered nothing. A value; its owner guards it.
struct TrackTimeline
{
    double sampleRate = 16000;
    // Seconds on the owner's monotonic clock up to which the track is covered.
    std::optional<double> end;
    // An outage is in progress: the next block is preceded by the time missed.
    bool isInterrupted = false;
    // Silence inserted since the current outage began.
    int64_t filledInHole = 0;

    // The gap from `from` to `to` in samples, clamped to 0 … 600 s; 0 without
    // a start or for a gap that is not finite.
    int64_t samples(std::optional<double> from, double to) const;
    // Pieces of at most one second covering `count` samples.
    static std::vector<int64_t> silenceChunks(int64_t count);

    void interrupt();
    // For a block of audio beginning at `start`: the silence to insert first.
    int64_t place(double start, double duration);
    // While an outage lasts: the silence to insert now to keep up with `now`.
    int64_t fill(double now);

    bool operator==(const TrackTimeline &) const = default;
};
