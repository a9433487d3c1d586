// Cost of the tween phase: one frame with many running tweens and sequences.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/TweenRunner.h"
#include "engine/tween/Tweens.h"

namespace {

// Keeps `count` objects busy: each has a move and a pulse sequence; finished ones are
// restarted, as a chain of bubbles would.
void BM_TweenFrame(benchmark::State& state) {
    eng::Log::SetConsoleEnabled(false);
    eng::World world;
    int count = int(state.range(0));
    std::vector<eng::Transform*> objects;
    std::vector<eng::Tween> moves, pulses;
    for (int i = 0; i < count; ++i) {
        objects.push_back(&world.CreateObject("b").GetTransform());
        moves.emplace_back();
        pulses.emplace_back();
    }
    auto refill = [&] {
        for (int i = 0; i < count; ++i) {
            eng::Transform& t = *objects[size_t(i)];
            if (!moves[size_t(i)].IsActive())
                moves[size_t(i)] =
                    eng::Tweens::MoveTo(t, {float(i % 7), float(i % 5), 0}, 0.25f + 0.01f * (i % 9))
                        .SetEase(eng::Ease::InOutExpo);
            if (!pulses[size_t(i)].IsActive())
                pulses[size_t(i)] = eng::Tweens::NewSequence()
                                        .Append(eng::Tweens::ScaleTo(t, 1.15f, 0.25f))
                                        .Append(eng::Tweens::ScaleTo(t, 1.0f, 0.25f));
        }
    };
    for (auto _ : state) {
        state.PauseTiming();
        refill();
        state.ResumeTiming();
        world.Step(1.0f / 60);
    }
    state.SetItemsProcessed(state.iterations() * count * 3);
}
BENCHMARK(BM_TweenFrame)->Arg(100)->Arg(1000);

}  // namespace
