#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "game/bot/AutoPlayer.h"
#include "game/flow/GameEventsManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/StaticSceneLoader.h"
#include "game/flow/UserInterfaceManager.h"
#include "game/gameplay/Cannon.h"
#include "game/gameplay/CustomLevel.h"
#include "game/scenes/ContentLoader.h"
#include "game/scenes/LevelScene.h"

namespace {

struct Played {
    std::vector<std::string> touches;  // "frame phase x y"
    int shots = 0;
    bool won = false, ended = false;
    int sceneLoads = 0;
    bool sawEndScreen = false;
    int aimsOverTheHud = 0;  // fingers put down on the interface while play runs
};

// One small level built from the shipped content, played by the bot until it ends.
Played PlayEasyLevel(uint32_t seed, bool pressEndButtons = false) {
    Played p;
    eng::LogCapture quiet;
    auto content = scenes::LoadGameContent(content::ContentDir());
    content::LevelFile level;
    level.goalValue = EBubbleType::B_8;
    level.startingQueue = {EBubbleType::B_2, EBubbleType::B_4, EBubbleType::B_2};
    level.track = "scurve";
    {
        eng::World world;
        eng::Camera::SetScreenSize(world, 1080, 1920);
        auto& scenes = world.System<eng::SceneManager>();
        scenes.SetBuildList({"Loading", "Level"});
        scenes.SetBuilder([&](eng::World& w, int index) {
            if (index == 1) scenes::BuildLevelScene(w, *content, level);
        });
        scenes.SubscribeLoaded([&p](int, const std::string&) { ++p.sceneLoads; });
        scenes::CreateSurvivors(world, *content);
        StaticSceneLoader::initialised = true;
        world.Step(1.0f / 60);
        world.System<eng::TouchInput>().SetRawObserver(
            [&](uint64_t frame, int, eng::TouchPhase phase, eng::Vec2 at) {
                p.touches.push_back(std::to_string(frame) + " " + eng::TouchPhaseName(phase) + " " +
                                    std::to_string(int(at.x)) + " " + std::to_string(int(at.y)));
            });
        world.System<eng::TouchInput>().Subscribe(eng::FingerEvent::Down, [&p](const eng::Finger& f) {
            GameManager* gm = GameManager::Instance();
            if (f.isOverGui && gm && gm->HasStarted() && !gm->isGameFinished) ++p.aimsOverTheHud;
        });
        eng::Random::Seed(seed);
        scenes.LoadScene(1);
        bot::AutoPlayerSettings settings;
        settings.seed = seed;
        settings.pressEndButtons = pressEndButtons;
        world.System<bot::AutoPlayer>().Start(settings);
        eng::Ref<CustomLevel> lvl;
        for (int f = 0; f < 60 * 120 && !(p.ended && !pressEndButtons); ++f) {
            world.Step(1.0f / 60);
            if (!lvl)
                if (CustomLevel* l = world.FindComponent<CustomLevel>()) {
                    lvl = l;
                    l->onLevelEnd.AddListener([&p](bool won) {
                        if (!p.ended) p.won = won;
                        p.ended = true;
                    });
                }
            if (UserInterfaceManager* ui = UserInterfaceManager::Instance())
                if (ui->CurrentScreen() == UserInterfaceManager::Screen::Win) p.sawEndScreen = true;
            if (CustomLevel* l = lvl.Get())
                if (Cannon* c = l->_cannon.Get()) p.shots = c->ShotsFired();
            // Pressed on: the next scene has come up.
            if (pressEndButtons && p.sceneLoads >= 2) break;
        }
    }
    StaticSceneLoader::ResetAll();
    GameEventsManager::ClearWritten();
    return p;
}

TEST(AutoPlayer, DismissesThePanelAndWinsThroughFingerEvents) {
    Played p = PlayEasyLevel(3);
    EXPECT_TRUE(p.ended);
    EXPECT_TRUE(p.won);
    EXPECT_GT(p.shots, 0);
    // A down, a move and an up for every shot (and a tap for any panel with a button).
    int downs = 0, moves = 0, ups = 0;
    for (const auto& t : p.touches) {
        downs += t.find(" down ") != std::string::npos;
        moves += t.find(" move ") != std::string::npos;
        ups += t.find(" up ") != std::string::npos;
    }
    EXPECT_EQ(downs, ups);
    EXPECT_GE(moves, p.shots);
    EXPECT_GE(ups, p.shots);
}

// Steep aims put the finger as far out as the screen allows, but never on the HUD's bar: the
// cannon ignores a finger that goes down on the interface. (Seeds 1 and 2 aim that steeply.)
TEST(AutoPlayer, NeverPutsAnAimOnTheHud) {
    for (uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        Played p = PlayEasyLevel(seed);
        EXPECT_TRUE(p.won);
        EXPECT_EQ(p.aimsOverTheHud, 0);
    }
}

TEST(AutoPlayer, PlaysTheSameGameUnderTheSameSeed) {
    Played a = PlayEasyLevel(5), b = PlayEasyLevel(5);
    EXPECT_EQ(a.touches, b.touches);
    EXPECT_EQ(a.shots, b.shots);
}

TEST(AutoPlayer, PressesTheEndScreenToGoOn) {
    Played p = PlayEasyLevel(4, true);
    ASSERT_TRUE(p.won);
    EXPECT_TRUE(p.sawEndScreen);
    EXPECT_GE(p.sceneLoads, 2);
}

// A panel that comes up while the bot's own finger is down from a shot (a lose screen at the
// moment of its press, the next level's panel after it) left it waiting for good: its tap on
// the button was a second down of a finger already down, and its shot never finished.
TEST(AutoPlayer, MovesOnFromAnEndScreenThatCameUpWithItsFingerDown) {
    eng::LogCapture quiet;
    auto content = scenes::LoadGameContent(content::ContentDir());
    content::LevelFile level;
    level.goalValue = EBubbleType::B_2048;
    level.startingQueue = {EBubbleType::B_2, EBubbleType::B_4, EBubbleType::B_8, EBubbleType::B_16};
    level.track = "scurve";
    int loads = 0;
    {
        eng::World world;
        eng::Camera::SetScreenSize(world, 1080, 1920);
        auto& scenes = world.System<eng::SceneManager>();
        scenes.SetBuildList({"Loading", "Level"});
        scenes.SetBuilder([&](eng::World& w, int index) {
            if (index == 1) scenes::BuildLevelScene(w, *content, level);
        });
        scenes.SubscribeLoaded([&](int, const std::string&) { ++loads; });
        scenes::CreateSurvivors(world, *content);
        StaticSceneLoader::initialised = true;
        world.Step(1.0f / 60);
        eng::Random::Seed(2);
        scenes.LoadScene(1);
        bot::AutoPlayerSettings settings;
        settings.seed = 2;
        world.System<bot::AutoPlayer>().Start(settings);
        auto& touch = world.System<eng::TouchInput>();
        auto gm = [] { return GameManager::Instance(); };
        int f = 0;
        // Until the bot presses for a shot (its finger stays down for two frames).
        for (; f < 60 * 30; ++f) {
            world.Step(1.0f / 60);
            if (gm() && gm()->HasStarted() && !touch.Fingers().empty()) break;
        }
        ASSERT_FALSE(touch.Fingers().empty());
        UserInterfaceManager::Instance()->ShowLoseScreen();
        const int before = loads;
        bool replayed = false, startedAgain = false;
        for (int i = 0; i < 60 * 10 && !startedAgain; ++i) {
            world.Step(1.0f / 60);
            replayed = replayed || loads > before;
            startedAgain = replayed && gm() && gm()->HasStarted();
        }
        EXPECT_TRUE(replayed) << "the lose screen's button was pressed";
        EXPECT_TRUE(startedAgain) << "the next panel was dismissed";
    }
    StaticSceneLoader::ResetAll();
    GameEventsManager::ClearWritten();
}

}  // namespace
