/*
 * Handles zeros in two phases: before the first sound they add up in preAudioZeros and can ask for
 * rebuilds; after it they form a Run that can also warn and leave a gap. Sound, or nothing else
 * playing, ends the outage and resets the counters.
 */
#include "Meetings/SystemTrackWatch.h"

#include <algorithm>

SystemTrackWatch::Report SystemTrackWatch::observe(const std::vector<float> &samples,
                                                   int64_t session, bool allZero, bool expecting,
                                                   const QDateTime &now)
{
    Report report;
    if (samples.empty())
        return report;
    const auto n = static_cast<int64_t>(samples.size());
    // Read before dog.observe can change it, so that the block with the first sound still reaches
    // the branch that reports firstAudio.
    const bool heardBefore = dog.heardAudio;
    const SilenceWatchdog::Verdict verdict = dog.observe(samples, expecting, sampleRate);
    report.noAccess = verdict == SilenceWatchdog::Verdict::noAccess;
    const bool zerosWhilePlaying = allZero && expecting;

    if (heardBefore && zerosWhilePlaying) {
        if (!run) {
            Run opened;
            // The outage began with the block's first sample, not at its delivery: 1600 samples
            // date it back by 100 ms.
            opened.startedAt = now.addMSecs(-qint64(double(n) * 1000 / sampleRate));
            run = opened;
        }
        if (run->rebuiltFrom && *run->rebuiltFrom < session)
            run->sinceRebuild += n;
        if (verdict == SilenceWatchdog::Verdict::stalled) {
            run->seconds += dog.stallAfter;
            if (run->nextRebuild <= run->seconds) {
                report.rebuild = true;
                if (run->rebuilds >= 1 && !run->isWarning) {
                    run->isWarning = true;
                    report.warning = true;
                }
                run->rebuilds += 1;
                // Rebuilds fall due at 30, 60, 120 and 240 s of the run, then every 120 s; the
                // second one raises the warning.
                run->nextRebuild += rebuildIntervals[std::min(run->rebuilds, 3)];
                run->rebuiltFrom = session;
                run->sinceRebuild = 0;
            }
        }
        return report;
    }
    if (!heardBefore) {
        report.firstAudio = dog.heardAudio;
        if (zerosWhilePlaying) {
            preAudioZeros += n;
            if (nextPreAudioRebuild <= double(preAudioZeros) / sampleRate) {
                report.rebuild = true;
                preAudioRebuilds += 1;
                // Due after 8, 20, 40, 80 and 200 s of zeros, then every 120 s.
                nextPreAudioRebuild +=
                    preAudioRebuildIntervals[std::min<int64_t>(preAudioRebuilds, 4)];
            }
            return report;
        }
    }
    // The outage ends: sound came, or nothing else plays any more.
    if (run) {
        if (run->isWarning)
            report.warning = false;
        // Sound counts as restored by the rebuild if it comes from a later session after less than
        // 3 s of that session's zeros.
        const bool restoredByRebuild = !allZero && run->rebuiltFrom &&
                                       *run->rebuiltFrom < session && run->sinceRebuild < 48000;
        const bool stoppedWhileWarned = allZero && run->isWarning;
        if (!run->gapKept && (restoredByRebuild || stoppedWhileWarned))
            report.gap = run->startedAt;
        run.reset();
    }
    preAudioZeros = 0;
    preAudioRebuilds = 0;
    nextPreAudioRebuild = 8;
    return report;
}

std::optional<QDateTime> SystemTrackWatch::keepGap()
{
    if (!run || run->gapKept)
        return std::nullopt;
    run->gapKept = true;
    return run->startedAt;
}
