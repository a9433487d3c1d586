// The program's headless run: data folder, content, start-up, frame loop and the summary line.
#include "app/Game.h"

#include <filesystem>
#include <memory>

#include "engine/backend/headless/HeadlessPlatform.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/settings/SettingsStore.h"
#include "game/flow/GameEventsManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/StaticSceneLoader.h"
#include "game/flow/UserInterfaceManager.h"
#include "game/gameplay/BubbleQueue.h"
#include "game/gameplay/Cannon.h"
#include "game/gameplay/CustomLevel.h"
#include "game/scenes/ContentLoader.h"
#include "game/scenes/LevelScene.h"

namespace bt {

namespace fs = std::filesystem;

std::string RunSummary::ToJson() const {
    return "{\"level\":" + std::to_string(level) + ",\"result\":\"" + result +
           "\",\"score\":" + std::to_string(score) + ",\"frames\":" + std::to_string(frames) +
           ",\"shots\":" + std::to_string(shots) + ",\"merges\":" + std::to_string(merges) +
           ",\"chain\":" + std::to_string(chain) + "}";
}

namespace {

// Platform events into the world's systems.
struct EventRouter final : eng::PlatformEvents {
    eng::World& world;
    explicit EventRouter(eng::World& w) : world(w) {}
    void FingerDown(int finger, eng::Vec2 p) override { world.System<eng::TouchInput>().PushDown(finger, p); }
    void FingerMove(int finger, eng::Vec2 p) override { world.System<eng::TouchInput>().PushMove(finger, p); }
    void FingerUp(int finger, eng::Vec2 p) override { world.System<eng::TouchInput>().PushUp(finger, p); }
    void FocusChanged(bool focused) override { world.SendApplicationPause(!focused); }
    void Resized(int width, int height) override { eng::Camera::SetScreenSize(world, width, height); }
};

// How the current level scene ended, if it has: its first end counts.
struct LevelWatch {
    eng::Ref<CustomLevel> level;
    int buildIndex = 0;
    std::string result = "running";
};

CustomLevel* FindLevel(eng::SceneManager& scenes) {
    for (eng::SceneObject* root : scenes.RootsOfActiveScene())
        if (root->Name() == "Level")
            if (auto* lvl = root->GetComponent<CustomLevel>()) return lvl;
    return nullptr;
}

void Summarise(const eng::World& world, const LevelWatch& watch, RunSummary& out) {
    out.frames = world.Clock().frameCount;
    out.level = watch.buildIndex;
    out.result = watch.result;
    CustomLevel* lvl = watch.level.Get();
    if (!lvl) return;
    out.score = lvl->Score();
    out.merges = lvl->MatchesMade();
    if (Cannon* cannon = lvl->_cannon.Get()) out.shots = cannon->ShotsFired();
    out.chain = 0;
    if (BubbleQueue* queue = lvl->_queue.Get())
        for (const auto& b : queue->GetAllBubbles())
            if (b) ++out.chain;
}

}  // namespace

int RunGame(const Options& options, eng::HeadlessPlatform& platform, RunSummary& summary) {
    if (!options.logFile.empty()) eng::Log::OpenFile(options.logFile);
    eng::Random::Seed(options.seed.value_or(1));
    if (!options.headless) eng::Log::Info("No display backend is built yet: running headless");

    eng::World world;
    eng::Camera::SetScreenSize(world, platform.ScreenWidth(), platform.ScreenHeight());

    const bool singleLevel = !options.levelFile.empty();
    const fs::path dataDir =
        options.dataDir.empty() ? eng::SettingsStore::DefaultPath().parent_path() : fs::path(options.dataDir);
    auto& settings = world.System<eng::SettingsStore>();
    if (singleLevel) {
        // A level tried out on its own is no step of the player's progress.
        eng::Log::Info("Playing " + options.levelFile + " on its own: saved progress is left as it is");
    } else {
        settings.Open(dataDir / "settings.json");
    }
    GameEventsManager::SetOutputFile(dataDir / "events.jsonl");

    auto content = scenes::LoadGameContent(content::ContentDir());
    const bool installed = singleLevel ? scenes::InstallSingleLevelBuilder(world, content, options.levelFile)
                                       : scenes::InstallSceneBuilder(world, content);
    LevelWatch watch;
    if (!installed) {
        eng::Log::Error("There is no level to play");
        Summarise(world, watch, summary);
        return 1;
    }

    auto& scenes = world.System<eng::SceneManager>();
    scenes.SubscribeLoaded([&](int buildIndex, const std::string&) {
        watch = LevelWatch{};
        watch.buildIndex = buildIndex;
        CustomLevel* lvl = FindLevel(scenes);
        if (!lvl) return;
        watch.level = lvl;
        eng::Ref<CustomLevel> ref(lvl);
        lvl->onLevelEnd.AddListener([&watch, ref](bool won) {
            if (watch.level == ref && watch.result == "running") watch.result = won ? "won" : "lost";
        });
    });

    scenes::CreateSurvivors(world, *content);
    // There is no loading scene to come up through yet: the run starts at its level.
    StaticSceneLoader::initialised = true;
    int start = 1;
    if (singleLevel) {
        start = 1;
    } else if (options.level) {
        start = *options.level;
    } else {
        start = settings.GetInt(LevelManager::CURRENT_LEVEL_KEY, 1);
        if (start < 1 || start >= scenes.SceneCount()) start = 1;
    }
    if (!scenes.LoadScene(start)) {
        Summarise(world, watch, summary);
        return 1;
    }

    uint64_t frames = options.frames;
    if (frames == 0) frames = singleLevel ? kLevelFileFrameCap : kDefaultFrames;
    platform.SetFrameLimit(frames);
    EventRouter router(world);
    while (platform.PollEvents(router)) {
        world.Step(platform.FrameSeconds());
        platform.Present(world);
        if (singleLevel)
            if (UserInterfaceManager* ui = UserInterfaceManager::Instance())
                if (ui->CurrentScreen() == UserInterfaceManager::Screen::Win ||
                    ui->CurrentScreen() == UserInterfaceManager::Screen::Lose)
                    break;
    }
    if (singleLevel && options.frames == 0 && world.Clock().frameCount >= kLevelFileFrameCap)
        eng::Log::Warning("The level did not end within " + std::to_string(kLevelFileFrameCap) + " frames");
    settings.Save();
    Summarise(world, watch, summary);
    StaticSceneLoader::ResetAll();
    return 0;
}

}  // namespace bt
