// The call-link search over invitation text others wrote: ordinary notes,
// and notes built to make a backtracking search slow ("a." repeated, the
// mend's case, whose goal is under 50 ms for 40,000 repeats).
#include "Meetings/Calendar/CallLinkDetector.h"

#include <benchmark/benchmark.h>

namespace {

void hostileNotes(benchmark::State &state)
{
    const QString notes = QStringLiteral("a.").repeated(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(CallLinkDetector::app(std::nullopt, std::nullopt, notes));
    state.SetLabel("a. x " + std::to_string(state.range(0)));
}
BENCHMARK(hostileNotes)->Arg(40000)->Arg(80000)->Arg(500000)->Unit(benchmark::kMillisecond);

void invitation(benchmark::State &state)
{
    const QString notes =
        QStringLiteral(
            "Hi all, agenda: review the launch plan. Docs: https://docs.example.com/d/1 "
            "Join: https://us02web.zoom.us/j/81234567890?pwd=abc Dial +48 22 123 45 67. ")
            .repeated(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(CallLinkDetector::app(std::nullopt, std::nullopt, notes));
}
BENCHMARK(invitation)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
