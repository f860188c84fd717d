/*
 * Runs a source for a fixed time and derives one outcome from what its callback saw. The callback
 * feeds a watchdog and two flags under a lock, and the coroutine reads them under the same lock
 * once the source was told to stop. The source is held by reference, so it must outlive the task.
 */
#include "Meetings/Audio/SystemAudioCheck.h"

#include "App/Base/Log.h"
#include "Audio/AudioLog.h"
#include "Audio/OnQueue.h"

#include <qcoro/qcorotimer.h>

#include <memory>
#include <mutex>

const char *SystemAudioCheck::caseName(Outcome::Kind kind)
{
    switch (kind) {
    case Outcome::Kind::works:
        return "works";
    case Outcome::Kind::noAccess:
        return "noAccess";
    case Outcome::Kind::nothingPlaying:
        return "nothingPlaying";
    case Outcome::Kind::failed:
        return "failed";
    }
    return "";
}

QCoro::Task<SystemAudioCheck::Outcome> SystemAudioCheck::run(MeetingAudioSource &source,
                                                             std::chrono::milliseconds listen,
                                                             std::function<bool()> expectingAudio,
                                                             SerialExecutor &queue)
{
    struct Shared
    {
        std::mutex lock;
        SystemAudioCheck check;
    };
    // Shared with the callback, so the state lasts as long as either side still holds it.
    auto shared = std::make_shared<Shared>();
    auto onSamples = [shared, expectingAudio](const std::vector<float> &samples) {
        const bool expecting = expectingAudio();
        std::lock_guard guard(shared->lock);
        if (samples.empty())
            return;
        shared->check.receivedSamples = true;
        // The flag keeps the verdict, which the watchdog gives for one buffer only: with a limit
        // of 1 s, the one that reaches 16,000 zeros.
        if (shared->check.watchdog.observe(samples, expecting, 16000) ==
            SilenceWatchdog::Verdict::noAccess)
            shared->check.silentWhilePlaying = true;
    };
    try {
        auto starting = onQueue(queue, [&source, onSamples] { source.start(onSamples); });
        co_await starting;
    } catch (const MeetingAudioError &error) {
        const QString message = error.description();
        qCCritical(Log::audio(), "System audio check: the tap did not start: %s", error.what());
        co_return Outcome{Outcome::Kind::failed, message};
    }
    co_await QCoro::sleepFor(listen);
    try {
        auto stopping = onQueue(queue, [&source] { source.stop(); });
        co_await stopping;
    } catch (...) {
    }
    // Matters only when no samples came at all: silence from the source is blamed on access if
    // something plays now. Otherwise real audio outranks an earlier run of zeros.
    const bool playingNow = expectingAudio();
    Outcome outcome;
    {
        std::lock_guard guard(shared->lock);
        const SystemAudioCheck &check = shared->check;
        if (check.watchdog.heardAudio)
            outcome.kind = Outcome::Kind::works;
        else if (check.silentWhilePlaying)
            outcome.kind = Outcome::Kind::noAccess;
        else if (check.receivedSamples)
            outcome.kind = Outcome::Kind::nothingPlaying;
        else
            outcome.kind = playingNow ? Outcome::Kind::noAccess : Outcome::Kind::nothingPlaying;
    }
    qCInfo(Log::audio(), "System audio check: %s", caseName(outcome.kind));
    co_return outcome;
}
