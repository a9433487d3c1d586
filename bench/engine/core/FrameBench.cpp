// Cost of one headless frame with N objects, each with an updating component and a running
// task, and the heap allocations a steady frame makes (counted by replacing operator new).
#include <benchmark/benchmark.h>

#include "bench/common/AllocationCounter.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

struct Spinner : eng::Component {
    float angle = 0;
    void OnUpdate() override {
        angle += 90.0f * eng::Time::Delta();
        GetTransform().SetLocalRotation(eng::Quat::Euler(0, 0, angle));
    }
    eng::Task Pulse() {
        while (true) {
            co_await eng::NextFrame{};
            GetTransform().SetLocalScale(eng::Vec3{1, 1, 1} *
                                         (1.0f + 0.01f * float(eng::Time::FrameCount() % 10)));
        }
    }
};

void BM_FrameWithObjects(benchmark::State& state) {
    eng::Log::SetConsoleEnabled(false);
    eng::World world;
    for (int i = 0; i < state.range(0); ++i) {
        auto& s = world.CreateObject("spinner").AddComponent<Spinner>();
        s.StartTask(s.Pulse());
    }
    for (int i = 0; i < 10; ++i) world.Step(1.0f / 60);  // settle: starts, first waits
    long before = bench::AllocationCount();
    long frames = 0;
    for (auto _ : state) {
        world.Step(1.0f / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(bench::AllocationCount() - before) / double(frames);
}
BENCHMARK(BM_FrameWithObjects)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
