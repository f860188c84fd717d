#pragma once

#include "Meetings/Audio/SilenceWatchdog.h"

#include <QDateTime>

#include <cstdint>
#include <optional>
#include <vector>

// The supervision of a meeting's system track: turns runs of zeros that
// arrive while other programs play into rebuilds of the source, a warning
// and gaps of the meeting. A value, kept under the recorder's lock.
struct SystemTrackWatch
{
    // One outage after the track had carried sound.
    struct Run
    {
        QDateTime startedAt;
        double seconds = 0;
        double nextRebuild = 30;
        int rebuilds = 0;
        std::optional<int64_t> rebuiltFrom;
        int64_t sinceRebuild = 0;
        bool isWarning = false;
        bool gapKept = false;
        bool operator==(const Run &) const = default;
    };
    // What one block asks of the recorder.
    struct Report
    {
        bool noAccess = false;
        bool firstAudio = false;
        bool rebuild = false;
        // True: warn; false: clear the warning; absent: leave it.
        std::optional<bool> warning;
        // An outage that began then is to be kept as an interruption.
        std::optional<QDateTime> gap;
        bool isEmpty() const { return *this == Report{}; }
        bool operator==(const Report &) const = default;
    };

    static constexpr double sampleRate = 16000;
    static constexpr double preAudioRebuildIntervals[] = {8, 12, 20, 40, 120};
    static constexpr double rebuildIntervals[] = {30, 30, 60, 120};

    SilenceWatchdog dog{30, 6, false, 0};
    std::optional<Run> run;
    int64_t preAudioZeros = 0;
    int64_t preAudioRebuilds = 0;
    double nextPreAudioRebuild = 8;

    // One block of the sink of source session `session`, delivered at `now`.
    Report observe(const std::vector<float> &samples, int64_t session, bool allZero, bool expecting,
                   const QDateTime &now);
    // The start of the outage in progress, handed out once.
    std::optional<QDateTime> keepGap();

    bool operator==(const SystemTrackWatch &) const = default;
};
