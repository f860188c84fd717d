#pragma once

#include "Transcription/Whisper/WhisperArithmetic.h"
#include "Transcription/Whisper/WhisperKernels.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Whisper {

// How many threads the engine runs on this processor. Past the physical
// cores, or with cores shared by two threads, more threads can be slower;
// so the counts worth trying are timed once on the processor, and the
// fastest is kept in a small file under a key naming the processor, the
// path and the kernels: every later load starts from the same count. Each
// pass then runs on fewer of them while other programs keep cores busy
// (forLoad): a thread sharing its core with another program holds up every
// parallel region it takes part in.
class ThreadChoice
{
public:
    // Runs one encoder layer's products on `threads` threads and gives the
    // time they took, in seconds.
    using Timer = std::function<double(int threads)>;

    // The cores this process may run on, a core's hardware threads counted once.
    static int physicalCores();
    // The counts worth trying on `cores` physical cores: all of them, one
    // less (the desktop keeps one), three quarters and half; fewest first.
    static std::vector<int> candidates(int cores);
    // This processor's key for the path and our kernels' set.
    static std::string processorKey(EncoderArithmetic path, Isa isa);
    // The count kept in `file` under `key`; none when absent or unreadable.
    static std::optional<int> kept(const QString &file, const std::string &key);
    static void keep(const QString &file, const std::string &key, int threads);

    // The candidate of the fastest time, each timed `rounds` times in turn
    // after one warm run, the fastest of each compared; within 2 % of the
    // best the fewer threads win, leaving the cores to the rest of the desktop.
    static int fastest(const std::vector<int> &candidates, const Timer &timer, int rounds = 3);

    // The threads of `chosen` to run a pass on while `othersRunning` threads
    // of other programs are runnable on `cores` cores: the cores they leave
    // free when those are at least half of `chosen`, so that no thread of
    // the pass shares its core; all of `chosen` when fewer are free, as the
    // threads then share the cores with the others anyway, and the system
    // gives each thread its share: fewer would only get less of the machine.
    static int forLoad(int chosen, int cores, int othersRunning);
    // Runnable threads of other programs now: the kernel's count of runnable
    // threads less this process's own, the median of a few looks a
    // millisecond apart (a build's compilers come and go). 0 when the
    // kernel does not say.
    static int othersRunning();
    // This process's threads that are running or runnable now.
    static int ownRunnableThreads();
};

} // namespace Whisper
