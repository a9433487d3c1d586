// How much faster than real time the bot plays a whole level headless: each iteration plays
// one level from its pre-level panel to its end; "speedup" is seconds of play per second.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "game/bot/ShotPlanner.h"
#include "game/scenes/ContentLoader.h"
#include "tools/checklevels/CheckLevels.h"

namespace {

void BM_BotPlaysLevel(benchmark::State& state) {
    eng::Log::SetConsoleEnabled(false);
    auto content = scenes::LoadGameContent(content::ContentDir());
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.json", int(state.range(0)));
    const auto file = content::ContentDir() / "levels" / name;
    tools::BotArena arena(content);
    double played = 0;
    uint32_t seed = 1;
    for (auto _ : state) {
        tools::BotRunOptions o;
        o.seed = seed++;
        tools::BotRun run = arena.Play(file, o);
        played += double(run.frames) / 60.0;
        benchmark::DoNotOptimize(run.shots);
    }
    state.counters["speedup"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
    state.counters["play_s"] = played / double(state.iterations());
}
BENCHMARK(BM_BotPlaysLevel)->Arg(1)->Arg(10)->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond);

// One aim decision: a fan of traced shots over a long chain.
void BM_PlanShot(benchmark::State& state) {
    auto path = eng::TrackPath::FromPoints({{-6, 6}, {6, 6}, {6, 2}, {-6, 2}, {-6, -2}, {6, -2}, {0, -4}});
    bot::ShotView view;
    view.path = &*path;
    view.origin = {0, -7.68f};
    view.queueSpeed = 0.35f;
    for (int i = 0; i < 40; ++i) view.chain.push_back({30.0f - 0.8f * float(i), FromNumber(1 + (i * 7) % 9)});
    view.loaded = EBubbleType::B_8;
    for (auto _ : state) benchmark::DoNotOptimize(bot::PlanShot(view));
}
BENCHMARK(BM_PlanShot)->Unit(benchmark::kMicrosecond);

}  // namespace
