// Cost of the chain play in a headless world with the level's services: one frame of a chain of
// 200 bubbles rolling (with the heap allocations a steady frame makes), and the resolution of a
// hit that sets off a cascade of ten merges, from the contact to the chain rolling again, as CPU
// time per simulated frame.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/path/TrackPath.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "game/audio/SoundManager.h"
#include "game/effects/FeedbackManager.h"
#include "game/effects/ParticleEffectLibrary.h"
#include "game/effects/TextFeedbackContent.h"
#include "game/flow/GameManager.h"
#include "game/flow/StaticSceneLoader.h"
#include "game/gameplay/BubbleCreator.h"
#include "game/gameplay/BubbleQueue.h"
#include "game/gameplay/BubbleTemplate.h"
#include "game/gameplay/TrackPathHolder.h"

namespace {

using B = EBubbleType;
constexpr float kFrame = 1.0f / 60;

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::array<ColorTypeInfo, kBubbleTypeCount> Colors() {
    std::array<ColorTypeInfo, kBubbleTypeCount> c{};
    for (int i = 0; i < kBubbleTypeCount; ++i)
        c[size_t(i)].color = eng::Rgba::FromHsv(float(i) / 12.0f, 0.7f, 0.9f);
    return c;
}

// A level stage: camera, game manager, sounds, feedback, creator, a long track and a chain.
struct Stage {
    std::unique_ptr<eng::World> world = std::make_unique<eng::World>();
    BubbleQueue* chain = nullptr;
    eng::SceneObject* level = nullptr;

    explicit Stage(const std::vector<B>& values, B goal) {
        eng::World& w = *world;
        StaticSceneLoader::initialised = true;
        eng::SceneObject& cam = w.CreateObject("Main Camera");
        cam.SetTag(eng::Camera::kMainCameraTag);
        cam.GetTransform().SetPosition({0, 0, -10});
        cam.AddComponent<eng::Camera>();
        w.CreateObject("GameManager").AddComponent<GameManager>();
        std::vector<korvo::SoundClipEntry> sounds;
        for (int i = 0; i < korvo::kSoundClipIdCount; ++i)
            sounds.push_back({korvo::SoundClipId(i),
                              eng::AudioClip::FromFloat("clip", 8000, 1, std::vector<float>(2000, 0.1f))});
        w.CreateObject("Sound").AddComponent<korvo::SoundManager>(std::move(sounds));
        FeedbackManager::CreateDefault(w);
        auto& creator = w.CreateObject("BubbleCreator").AddComponent<BubbleCreator>();
        creator.bubbleTemplate = MakeBubbleTemplate(Colors());
        level = &w.CreateObject("Level");
        // Long enough that 200 bubbles roll for minutes without reaching its end.
        auto path = eng::TrackPath::FromPoints({{-300, 0, 0}, {-100, 0, 0}, {100, 0, 0}, {300, 0, 0}});
        auto& track = w.CreateObject("Track").AddComponent<TrackPathHolder>(std::move(*path));
        effects::ParticleEffectLibrary fx;
        fx.Load(std::filesystem::path(BT_BENCH_CONTENT_DIR) / "effects.json");
        chain = &w.CreateObject("BubbleQueue", &level->GetTransform()).AddComponent<BubbleQueue>();
        chain->textFeedbacks =
            effects::LoadTextFeedbacks(std::filesystem::path(BT_BENCH_CONTENT_DIR) / "texts.json");
        chain->mergeParticlesTemplate = fx.Template(effects::kMergeParticles);
        chain->goalBubbleParticlesTemplate = fx.Template(effects::kGoalBubbleParticles);
        chain->finalBoomParticlesTemplate = fx.Template(effects::kFinalBoomParticles);
        chain->goalConfettiParticlesTemplate = fx.Template(effects::kGoalConfettiParticles);
        chain->Setup(values, track, goal);
    }
};

// 200 bubbles with no equal neighbours.
std::vector<B> RollingChain(int n) {
    std::vector<B> v;
    for (int i = 0; i < n; ++i) v.push_back(FromNumber(1 + i % 3));
    return v;
}

void BM_RollingChainFrame(benchmark::State& state) {
    eng::Log::SetConsoleEnabled(false);
    Stage stage(RollingChain(int(state.range(0))), B::B_2048);
    for (int i = 0; i < 30; ++i) stage.world->Step(kFrame);  // settle: starts, first contacts
    const long before = bench::AllocationCount();
    long frames = 0;
    for (auto _ : state) {
        stage.world->Step(kFrame);
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(bench::AllocationCount() - before) / double(frames);
    state.counters["bubbles"] = double(stage.chain->GetAllBubbles().size());
}
BENCHMARK(BM_RollingChainFrame)->Arg(200)->Arg(BubbleQueue::MAX_CHAIN_LENGTH)->Unit(benchmark::kMicrosecond);

// 190 bubbles ahead, then 1024, 512, … 2: a 2 shot after the tail merges ten times up to 2048.
std::vector<B> CascadeChain() {
    std::vector<B> v;
    for (int i = 0; i < 189; ++i) v.push_back(i % 2 ? B::B_8 : B::B_16);
    v.push_back(B::B_4);
    for (int n = 10; n >= 1; --n) v.push_back(FromNumber(n));
    return v;
}

void BM_TenMergeCascadeResolution(benchmark::State& state) {
    eng::Log::SetConsoleEnabled(false);
    double cpu = 0;
    long frames = 0, merges = 0, resolutions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The goal is one no merge can make, so the resolution is the ten merges alone.
        auto stage = std::make_unique<Stage>(CascadeChain(), B::B_1);
        long made = 0;
        stage->chain->onMatchMade.AddListener([&made](int) { ++made; });
        for (int i = 0; i < 5; ++i) stage->world->Step(kFrame);
        BubbleQueue& q = *stage->chain;
        Bubble& tail = *q.GetAllBubbles().back();
        Bubble* shot = BubbleCreator::Instance()->CreateBubble(B::B_2, &stage->level->GetTransform(), false);
        shot->GetTransform().SetPosition(tail.GetTransform().Position() + eng::Vec3{-0.3f, 0.5f, 0});
        state.ResumeTiming();

        const double t0 = CpuSeconds();
        shot->OnTriggerContact(*tail.Owner().GetComponent<eng::SphereCollider>());
        long f = 0;
        while (q.IsBusy() && f < 100000) {
            stage->world->Step(kFrame);
            ++f;
        }
        cpu += CpuSeconds() - t0;
        frames += f;
        merges += made;
        ++resolutions;

        state.PauseTiming();
        stage.reset();
        state.ResumeTiming();
    }
    state.counters["frames_per_resolution"] = double(frames) / double(resolutions);
    state.counters["merges"] = double(merges) / double(resolutions);
    state.counters["cpu_us_per_frame"] = cpu * 1e6 / double(frames);
}
BENCHMARK(BM_TenMergeCascadeResolution)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
