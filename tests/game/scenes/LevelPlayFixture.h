// A level scene assembled by the real builder from a level file written to a temp folder,
// stepped at 60 frames per second with scripted fingers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/HapticsSystem.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "game/audio/HapticsWrapper.h"
#include "game/flow/GameEventsManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/StaticSceneLoader.h"
#include "game/flow/UserInterfaceManager.h"
#include "game/gameplay/BubbleQueue.h"
#include "game/gameplay/Cannon.h"
#include "game/gameplay/CustomLevel.h"
#include "game/scenes/ContentLoader.h"
#include "game/scenes/LevelScene.h"

class LevelPlay : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60;
    // A straight track at y = 2 from x = 6 to x = -4 (length 10); the black hole at (-4, 2).
    static constexpr const char* kStraightTrack = R"({"bezier": [[6, 2], [4, 2], [-2, 2], [-4, 2]]})";

    eng::World world;
    std::shared_ptr<scenes::GameContent> content;
    std::filesystem::path dir;

    void SetUp() override {
        eng::Random::Seed(7);
        StaticSceneLoader::initialised = true;
        GameEventsManager::SetOutputFile({});
        GameEventsManager::ClearWritten();
        content = scenes::LoadGameContent(content::ContentDir());
        // A parameterised test's name holds a '/': one folder, not a folder left behind per run.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir = std::filesystem::temp_directory_path() /
              ("bt-levelplay-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        StaticSceneLoader::ResetAll();
        korvo::HapticsWrapper::Enable();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    // Writes the level (and the straight track beside it as "line"), builds its scene and
    // steps until the level has set itself up behind the pre-level panel.
    void Load(const std::string& levelJson, const std::string& trackJson = kStraightTrack) {
        Write("line.json", trackJson);
        Write("level.json", levelJson);
        ASSERT_TRUE(scenes::InstallSingleLevelBuilder(world, content, dir / "level.json"));
        scenes::CreateSurvivors(world, *content);
        world.System<eng::SceneManager>().LoadScene(1);
        Step(2);
        ASSERT_NE(Level(), nullptr);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kDt);
    }
    // Steps until `done` holds, at most `maxFrames`; false when it never did.
    template <class F>
    bool StepUntil(F done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    CustomLevel* Level() {
        eng::SceneObject* root = world.Find("Level");
        return root ? root->GetComponent<CustomLevel>() : nullptr;
    }
    Cannon& TheCannon() { return *Level()->_cannon; }
    BubbleQueue& Queue() { return *Level()->_queue; }
    GameManager& Manager() { return *GameManager::Instance(); }
    UserInterfaceManager& Hud() { return *UserInterfaceManager::Instance(); }
    eng::TouchInput& Touch() { return world.System<eng::TouchInput>(); }
    eng::RecordingHaptics& Haptics() { return *world.System<eng::HapticsSystem>().Recorder(); }
    eng::RecordingAudioBackend& Audio() { return *world.System<eng::AudioSystem>().Recorder(); }

    eng::Vec2 ScreenOf(eng::Vec3 worldPoint) { return eng::Camera::Main()->WorldToScreen(worldPoint).XY(); }

    // A tap on the pre-level panel, then the 0.5 s until the play has started.
    void StartPlay() {
        Touch().PushDown(0, {540, 960});
        Step();
        Touch().PushUp(0, {540, 960});
        Step();
        ASSERT_TRUE(StepUntil([&] { return Manager().HasStarted(); }, 60));
    }
    // A finger down and up at the same place, one frame apart.
    void Release(eng::Vec2 at) {
        Touch().PushDown(0, at);
        Step();
        Touch().PushUp(0, at);
        Step();
    }
    int CountPlays(const std::string& clip) {
        int n = 0;
        for (const auto& p : Audio().Plays())
            if (p.clip == clip) ++n;
        return n;
    }
};
