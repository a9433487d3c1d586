// The aiming line's share of a frame: the ~100-bubble level of the frame benchmark, simulated
// only (no draw list, as a headless run plays), with a finger held on the field. Held still,
// the line is still redrawn every frame, since the chain it stops at rolls on; swung, the aim
// changes every frame as well. The rolling frame without a finger is the floor to compare with.
// For instruction counts, run under callgrind with --toggle-collect=*AimFrame*.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "BenchLevel.h"
#include "bench/common/AllocationCounter.h"
#include "engine/core/Log.h"
#include "engine/render/DrawList.h"

namespace {

constexpr int kBubbles = 100, kPasses = 9, kWidth = 864, kHeight = 1536;

enum class Finger { None, Held, Swung };

__attribute__((noinline)) void AimFrame(bench::BenchLevel& level, Finger finger, uint64_t n) {
    if (finger == Finger::Swung)
        level.StepAiming(n);
    else
        level.StepRolling();
}

void BM_AimingFrame(benchmark::State& state) {
    eng::Log::SetConsoleEnabled(std::getenv("BT_BENCH_LOG") != nullptr);
    const auto finger = Finger(state.range(0));
    bench::BenchLevel level(kBubbles, kPasses, kWidth, kHeight);
    if (!level.Ok()) {
        state.SkipWithError("the level did not load");
        return;
    }
    level.world->System<eng::DrawList>().SetBuilding(false);
    level.Start([] {}, finger != Finger::None);
    uint64_t n = 0;
    for (int i = 0; i < 60; ++i) AimFrame(level, finger, n++);  // storage grown
    const long before = bench::AllocationCount();
    for (auto _ : state) AimFrame(level, finger, n++);
    state.counters["allocs/frame"] = double(bench::AllocationCount() - before) / double(state.iterations());
    state.counters["bubbles"] = double(level.world->FindWithTag("Bubble").size());
}
// A fixed five seconds: left to run on, the chain reaches the black hole.
BENCHMARK(BM_AimingFrame)
    ->ArgName("finger")
    ->Arg(int(Finger::None))
    ->Arg(int(Finger::Held))
    ->Arg(int(Finger::Swung))
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
