#pragma once

#include "Meetings/Audio/SilenceWatchdog.h"
#include "Meetings/MeetingAudioSource.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

class SerialExecutor;

// A short self-test of system-audio capture: runs a source for a while and
// tells whether it heard the other programs, seems to lack access, or simply
// had nothing to hear.
struct SystemAudioCheck
{
    struct Outcome
    {
        enum class Kind { works, noAccess, nothingPlaying, failed };
        Kind kind = Kind::works;
        // Why it failed.
        QString message;
        bool operator==(const Outcome &) const = default;
    };

    SilenceWatchdog watchdog{1, 6, false, 0};
    bool silentWhilePlaying = false;
    bool receivedSamples = false;

    // Main thread. `queue` starts and stops the source ("com.velmora.app.meeting.audio-check");
    // `expectingAudio` says whether other programs play now.
    static QCoro::Task<Outcome> run(MeetingAudioSource &source, std::chrono::milliseconds listen,
                                    std::function<bool()> expectingAudio, SerialExecutor &queue);
    static const char *caseName(Outcome::Kind kind);
};
