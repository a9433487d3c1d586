// A build list of small scenes, each with a game manager and a root "Level" carrying a probe
// level, and the survivors (level manager, sound manager, HUD) made before the first load.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/HapticsSystem.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/Keyboard.h"
#include "engine/scene/SceneManager.h"
#include "engine/settings/SettingsStore.h"
#include "game/audio/HapticsWrapper.h"
#include "game/audio/SoundManager.h"
#include "game/flow/GameEventsManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/StaticSceneLoader.h"
#include "game/flow/UserInterfaceManager.h"

// A level that ends when told to.
class ProbeLevel : public KorvoLevel {
public:
    void End(bool won) { won ? OnGameWin() : OnGameOver(); }
};

class Flow : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60;

    eng::World world;
    // Build indices whose scene has no "Level" root.
    std::vector<int> withoutLevel;

    void SetUp() override {
        eng::Random::Seed(3);
        StaticSceneLoader::initialised = true;
        GameEventsManager::SetOutputFile({});
        GameEventsManager::ClearWritten();
    }
    void TearDown() override {
        StaticSceneLoader::ResetAll();
        StaticSceneLoader::isLevelPlayable = {};
        korvo::HapticsWrapper::Enable();
    }

    eng::SettingsStore& Settings() { return world.System<eng::SettingsStore>(); }
    eng::SceneManager& Scenes() { return world.System<eng::SceneManager>(); }

    // `levels` level scenes after "Loading"; loads `first` (default: the saved level).
    void Start(int levels, int first = -1) {
        std::vector<std::string> names{"Loading"};
        for (int i = 1; i <= levels; ++i) names.push_back("Level" + std::to_string(i));
        ASSERT_TRUE(Scenes().SetBuildList(names));
        Scenes().SetBuilder([this](eng::World& w, int index) {
            if (index == 0) return;
            w.CreateObject("GameManager").AddComponent<CustomGameManager>();
            w.CreateObject("GameEventsManager").AddComponent<GameEventsManager>();
            for (int n : withoutLevel)
                if (n == index) return;
            w.CreateObject("Level").AddComponent<ProbeLevel>();
        });
        world.CreateObject("LevelManager").AddComponent<LevelManager>();
        world.CreateObject(korvo::SoundManager::OBJECT_NAME).AddComponent<korvo::SoundManager>();
        eng::SceneObject& hud = world.CreateObject("UserInterfaceManager");
        hud.SurviveSceneLoads();
        hud.AddComponent<UserInterfaceManager>();
        Step();  // the level manager reads the saved progress before its first frame
        Scenes().LoadScene(first >= 0 ? first : Settings().GetInt(LevelManager::CURRENT_LEVEL_KEY, 1));
        Step(2);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kDt);
    }
    void Press(eng::KeyCode key) { world.System<eng::Keyboard>().PushKeyDown(key); }

    GameManager& Manager() { return *GameManager::Instance(); }
    LevelManager& Levels() { return *LevelManager::Instance(); }
    UserInterfaceManager& Hud() { return *UserInterfaceManager::Instance(); }
    ProbeLevel* Level() { return dynamic_cast<ProbeLevel*>(Levels().GetCurrentLevel()); }
    eng::RecordingHaptics& Haptics() { return *world.System<eng::HapticsSystem>().Recorder(); }
    // Dismisses the pre-level panel and waits for the play to start.
    void Play() {
        Hud().HidePreLevelScreen();
        Step(31);
        ASSERT_TRUE(Manager().HasStarted());
    }
};
