// anyOtherProcessPlaying is asked for every silent block of the system
// track: it must stay a read of memory (target: under 5 µs with 50 streams).
#include "Audio/CoreAudioProcesses.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<CoreAudioProcesses> withStreams(int count, bool lastOneOther)
{
    constexpr int ownPid = 4242;
    auto processes = std::make_unique<CoreAudioProcesses>(ownPid);
    for (int i = 0; i < count; ++i) {
        CoreAudioProcesses::Process p;
        p.index = uint32_t(i);
        // Our own streams, or corked ones, until the last.
        const bool last = i == count - 1;
        p.pid = last && lastOneOther ? 1000 + i : (i % 2 ? ownPid : 1000 + i);
        p.corked = !(last && lastOneOther) && p.pid != ownPid;
        processes->setSinkInput(p);
    }
    return processes;
}

void otherPlayingAmongFifty(benchmark::State &state)
{
    const auto processes = withStreams(50, state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(processes->anyOtherProcessPlaying());
}

} // namespace

// 0: nothing else plays (the whole list is scanned); 1: the last one plays.
BENCHMARK(otherPlayingAmongFifty)->Arg(0)->Arg(1);
BENCHMARK_MAIN();
