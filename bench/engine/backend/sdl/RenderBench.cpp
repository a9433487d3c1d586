// CPU time to build and submit one frame's drawing of a level-sized scene in the offscreen
// backend: 200 bubbles with their values, particles, a track, an aiming line, trails and a HUD.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>

#include "RenderScene.h"
#include "bench/common/AllocationCounter.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/core/Log.h"

namespace {

std::unique_ptr<eng::SdlPlatform> OpenOffscreen(benchmark::State& state) {
    eng::SdlPlatformConfig config;
    config.offscreen = true;
    std::string error;
    auto platform = eng::SdlPlatform::Create(config, error);
    if (!platform) state.SkipWithError(("no offscreen GL context: " + error).c_str());
    return platform;
}

// Draw list build (Step's draw phase) plus the renderer's submission; glFinish outside the
// timing keeps GPU (llvmpipe) work of one frame from piling into the next.
void BM_BuildAndSubmitFrame(benchmark::State& state) {
    auto platform = OpenOffscreen(state);
    if (!platform) return;
    eng::World world;
    bench::RenderScene scene;
    scene.Build(world, int(state.range(0)));
    eng::DrawList& list = world.System<eng::DrawList>();
    int frame = 0;
    for (int i = 0; i < 30; ++i) {  // warm up: textures uploaded, glyphs baked, storage grown
        scene.Animate(frame++);
        world.Step(1.0f / 60);
        platform->Renderer().Render(world, list);
        glFinish();
    }
    long allocations = 0;
    double stepSeconds = 0, renderSeconds = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        scene.Animate(frame++);
        long before = bench::AllocationCount();
        auto t0 = Clock::now();
        world.Step(1.0f / 60);
        auto t1 = Clock::now();
        platform->Renderer().Render(world, list);
        auto t2 = Clock::now();
        stepSeconds += std::chrono::duration<double>(t1 - t0).count();
        renderSeconds += std::chrono::duration<double>(t2 - t1).count();
        allocations += bench::AllocationCount() - before;
        state.PauseTiming();
        glFinish();
        unsigned char px[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        state.ResumeTiming();
    }
    const auto& stats = platform->Renderer().LastFrame();
    state.counters["items"] = double(stats.items);
    state.counters["quads"] = double(stats.quads);
    state.counters["drawCalls"] = double(stats.drawCalls);
    state.counters["step ms"] = 1000 * stepSeconds / double(state.iterations());
    state.counters["render ms"] = 1000 * renderSeconds / double(state.iterations());
    state.counters["allocs/frame"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_BuildAndSubmitFrame)->Arg(200)->Unit(benchmark::kMillisecond);

// The whole presented frame, swap and pixels included, in real time (llvmpipe rasterises on
// other threads).
void BM_PresentFrame(benchmark::State& state) {
    auto platform = OpenOffscreen(state);
    if (!platform) return;
    eng::World world;
    bench::RenderScene scene;
    scene.Build(world, 200);
    int frame = 0;
    for (auto _ : state) {
        scene.Animate(frame++);
        world.Step(1.0f / 60);
        platform->Present(world);
        glFinish();
    }
}
BENCHMARK(BM_PresentFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// From nothing to the first frame shown: SDL, the EGL context, shaders, the font atlas.
void BM_OpenAndFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto platform = OpenOffscreen(state);
        if (!platform) return;
        eng::World world;
        bench::RenderScene scene;
        scene.Build(world, 200);
        world.Step(1.0f / 60);
        platform->Present(world);
        glFinish();
    }
}
BENCHMARK(BM_OpenAndFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
