// Whole frames of a level of about a hundred bubbles on a portrait screen of 864x1536.
//
// Drawn: offscreen with the software GL on one thread (LP_NUM_THREADS=0 unless set), the
// frame finished (glFinish) inside the timing, so the CPU time per frame is the game's step,
// the draw list, the renderer and the GL's own shading together. It reports the overdraw it
// measured: screens of fragments per frame, in all and by shading. With BT_FRAME_PNG set to a
// file name, the last measured frame is saved there, to see what was measured.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchLevel.h"
#include "bench/common/AllocationCounter.h"
#include "engine/backend/gles/GlesRenderer.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TextureLibrary.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace {

constexpr int kBubbles = 100, kPasses = 9, kWidth = 864, kHeight = 1536;

// The benchmarks' screen: offscreen, the GL on one thread unless told otherwise, no log on the
// console; null (and the benchmark skipped) where no GL context opens.
std::unique_ptr<eng::SdlPlatform> OpenOffscreen(benchmark::State& state) {
    ::setenv("LP_NUM_THREADS", "0", 0);
    eng::Log::SetConsoleEnabled(false);
    eng::SdlPlatformConfig config;
    config.offscreen = true;
    config.width = kWidth;
    config.height = kHeight;
    std::string error;
    auto platform = eng::SdlPlatform::Create(config, error);
    if (!platform) state.SkipWithError(("no offscreen GL context: " + error).c_str());
    return platform;
}

// The main camera of the benchmarks' own scenes, looking at the origin from in front.
void AddScreenCamera(eng::World& world) {
    eng::Camera::SetScreenSize(world, kWidth, kHeight);
    eng::SceneObject& cam = world.CreateObject("Main Camera");
    cam.SetTag(eng::Camera::kMainCameraTag);
    cam.GetTransform().SetPosition({0, 0, -10});
    cam.AddComponent<eng::Camera>();
}

// One frame of a benchmark's own scene, stepped, drawn and finished by the GL inside the timing.
void StepAndShow(eng::World& world, eng::SdlPlatform& platform) {
    world.Step(1.0f / 60);
    platform.Present(world);
    glFinish();
}

// `layer`: 1 as the game draws, the backdrop and track copied from the still layer; 0 with
// the layer off (drawn every frame); 2 the layer drawn anew every frame, as on the frame after
// the backdrop, the track or the camera has changed; 3 the layer drawn as a textured quad, as
// on a GL that cannot copy between framebuffers (WebGL 1).
void BM_DrawLevelFrame(benchmark::State& state) {
    auto platform = OpenOffscreen(state);
    if (!platform) return;
    const int layer = int(state.range(0));
    platform->Renderer().SetStillLayer(layer != 0);
    platform->Renderer().SetStillCopy(layer != 3);
    bench::BenchLevel level(kBubbles, kPasses, kWidth, kHeight);
    if (!level.Ok()) {
        state.SkipWithError("the level did not load");
        return;
    }
    eng::World& world = *level.world;
    level.Start([&] {
        platform->Present(world);
        glFinish();
    });
    platform->Renderer().SetCountFragments(true);
    uint64_t n = 0;
    double fragments[eng::kShadeModeCount] = {}, drawCalls = 0, quads = 0, rebuilt = 0;
    for (auto _ : state) {
        if (layer == 2) platform->Renderer().InvalidateStillLayer();
        level.StepAiming(n++);
        platform->Present(world);
        glFinish();
        const auto& stats = platform->Renderer().LastFrame();
        for (int k = 0; k < eng::kShadeModeCount; ++k) fragments[k] += stats.fragments[k];
        drawCalls += stats.drawCalls;
        quads += stats.quads;
        rebuilt += stats.stillRebuilt;
    }
    if (const char* png = std::getenv("BT_FRAME_PNG")) {
        eng::Image image;
        platform->Renderer().ReadPixels(image);
        eng::WritePng(png, image);
    }
    const double frames = double(state.iterations());
    double all = 0;
    for (double f : fragments) all += f;
    state.counters["overdraw"] = all / frames;
    static const char* const kNames[eng::kShadeModeCount] = {"flat", "textured", "ball", "paintedBall",
                                                             "text"};
    for (int k = 0; k < eng::kShadeModeCount; ++k) state.counters[kNames[k]] = fragments[k] / frames;
    state.counters["drawCalls"] = drawCalls / frames;
    state.counters["quads"] = quads / frames;
    state.counters["bubbles"] = double(world.FindWithTag("Bubble").size());
    state.counters["stillItems"] = platform->Renderer().LastFrame().stillItems;
    state.counters["rebuilt"] = rebuilt / frames;
}
BENCHMARK(BM_DrawLevelFrame)
    ->ArgName("layer")
    ->Arg(1)
    ->Arg(0)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(120);

// One steady frame of the same level's simulation, with no drawing (as a headless run plays):
// the chain rolling, nobody touching. With more bubbles the serpentine gets more passes, so
// the cost per bubble shows whether the contact search grows with the passes. For
// instruction counts, run it under callgrind with --toggle-collect=*SimulateSteadyFrame*.
__attribute__((noinline)) void SimulateSteadyFrame(bench::BenchLevel& level) {
    level.StepRolling();
}

void BM_SteadySimulationFrame(benchmark::State& state) {
    eng::Log::SetConsoleEnabled(std::getenv("BT_BENCH_LOG") != nullptr);
    const int bubbles = int(state.range(0));
    // About thirteen bubbles to a pass, and room ahead of the head.
    const int passes = (bubbles * 8 / 10 + 12) * 10 / 104 + 1;
    bench::BenchLevel level(bubbles, passes, kWidth, kHeight);
    if (!level.Ok()) {
        state.SkipWithError("the level did not load");
        return;
    }
    level.world->System<eng::DrawList>().SetBuilding(false);
    level.Start([] {}, false);
    for (int i = 0; i < 60; ++i) level.StepRolling();  // storage grown
    const long before = bench::AllocationCount();
    for (auto _ : state) SimulateSteadyFrame(level);
    state.counters["allocs/frame"] = double(bench::AllocationCount() - before) / double(state.iterations());
    state.counters["bubbles"] = double(level.world->FindWithTag("Bubble").size());
    state.counters["per bubble"] = benchmark::Counter(
        double(bubbles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// A fixed five seconds of play: left to run on, the chain reaches the black hole and the frames
// measured are no longer those of a rolling chain.
BENCHMARK(BM_SteadySimulationFrame)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

// The floor under any frame: one screen of a single full-screen rectangle, flat or textured,
// opaque or blended, or of a ball as wide as the screen is tall, on the same GL and screen.
void BM_FullScreenRectangle(benchmark::State& state) {
    auto platform = OpenOffscreen(state);
    if (!platform) return;
    eng::World world;
    AddScreenCamera(world);
    eng::SceneObject& o = world.CreateObject("rectangle");
    const bool ball = state.range(0) == 4;
    auto& quad = o.AddComponent<eng::MeshRenderer>(ball ? eng::MeshKind::Circle : eng::MeshKind::Quad,
                                                   ball ? eng::Vec2{19.2f, 19.2f} : eng::Vec2{20, 40});
    const bool textured = !ball && (state.range(0) & 1), blended = !ball && (state.range(0) & 2);
    if (textured)
        quad.GetMaterial().SetMainTexture(world.System<eng::TextureLibrary>().Get(eng::Textures::kTrack));
    quad.GetMaterial().SetColor({1, 1, 1, blended ? 0.5f : 1.0f});
    for (auto _ : state) StepAndShow(world, *platform);
}
BENCHMARK(BM_FullScreenRectangle)
    ->ArgName("textured+2blended_4ball")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// Praise-sized outlined text, eight lines down the screen: the outline drawn by the text's own
// pass (1), or as eight dark copies beneath the text (0), which is how such outlines can also
// be made and what the one-pass outline saves.
void BM_OutlinedText(benchmark::State& state) {
    auto platform = OpenOffscreen(state);
    if (!platform) return;
    if (!platform->Renderer().Font().Loaded()) {
        state.SkipWithError("no font file on this machine");
        return;
    }
    eng::World world;
    AddScreenCamera(world);
    const bool onePass = state.range(0) == 1;
    const eng::Rgba ink{1.0f, 0.6f, 0.1f, 1}, dark{0.08f, 0.05f, 0.16f, 1};
    constexpr float kHeightUnits = 2.4f, kOutline = 0.12f;
    for (int row = 0; row < 8; ++row) {
        eng::SceneObject& o = world.CreateObject("text");
        o.GetTransform().SetPosition({0, 14.0f - 4.0f * float(row), 0});
        auto& label = o.AddComponent<eng::TextLabel>("Fantastic!", kHeightUnits);
        label.SetColor(ink);
        if (onePass) {
            label.SetOutline(dark, kOutline);
            continue;
        }
        for (int k = 0; k < 8; ++k) {
            const float a = float(k) * 0.7853982f;
            eng::SceneObject& c = world.CreateObject("copy", &o.GetTransform());
            c.GetTransform().SetLocalPosition(eng::Vec3{std::cos(a), std::sin(a), 0} * kOutline);
            auto& copy = c.AddComponent<eng::TextLabel>("Fantastic!", kHeightUnits);
            copy.SetColor(dark);
            copy.SetSortingOrder(-1);
        }
    }
    for (auto _ : state) StepAndShow(world, *platform);
    state.counters["drawCalls"] = double(platform->Renderer().LastFrame().drawCalls);
}
BENCHMARK(BM_OutlinedText)
    ->ArgName("onePass")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// The interface's outlined labels, sixty values the size of the HUD's goal value down and
// across the screen: the outline drawn in the glyphs' own pass (1), or as eight copies of each
// label in the outline's colour beneath it (0), how the interface drew outlines before.
void BM_OutlinedLabels(benchmark::State& state) {
    auto platform = OpenOffscreen(state);
    if (!platform) return;
    eng::World world;
    AddScreenCamera(world);
    eng::SceneObject& root = world.CreateObject("Canvas");
    root.AddComponent<eng::UiScaler>().SetReferenceResolution({1080, 1920});
    root.AddComponent<eng::Canvas>();
    const bool onePass = state.range(0) == 1;
    const eng::Rgba halo{0, 0, 0, 0.35f};
    constexpr float kSize = 66, kOutline = 3;
    auto add = [&](eng::Vec2 at, eng::Rgba color) -> eng::Label& {
        eng::SceneObject& o = world.CreateObject("Value", &root.GetTransform());
        auto& rect = o.AddComponent<eng::UiRect>();
        rect.SetAnchoredPosition(at);
        rect.SetSizeDelta({200, 110});
        auto& label = o.AddComponent<eng::Label>("2048", kSize);
        label.SetStyle(eng::FontStyle::Bold);
        label.SetColor(color);
        return label;
    };
    for (int row = 0; row < 15; ++row)
        for (int column = 0; column < 4; ++column) {
            const eng::Vec2 at{-375 + 250 * float(column), 840 - 120 * float(row)};
            if (onePass) {
                add(at, eng::Rgba::White()).SetOutline(halo, kOutline);
                continue;
            }
            const float w = kOutline, d = kOutline * 0.7071f;
            for (eng::Vec2 o : {eng::Vec2{w, 0}, eng::Vec2{-w, 0}, eng::Vec2{0, w}, eng::Vec2{0, -w},
                                eng::Vec2{d, d}, eng::Vec2{-d, d}, eng::Vec2{d, -d}, eng::Vec2{-d, -d}})
                add(at + o, halo);
            add(at, eng::Rgba::White());
        }
    for (auto _ : state) StepAndShow(world, *platform);
    state.counters["drawCalls"] = double(platform->Renderer().LastFrame().drawCalls);
    state.counters["quads"] = double(platform->Renderer().LastFrame().quads);
}
BENCHMARK(BM_OutlinedLabels)
    ->ArgName("onePass")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
