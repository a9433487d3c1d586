#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

using Screen = UserInterfaceManager::Screen;

TEST_F(Flow, PlayStartsHalfASecondAfterThePanelIsDismissed) {
    Start(3);
    EXPECT_EQ(Hud().CurrentScreen(), Screen::PreLevel);
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 0.0f);
    Hud().HidePreLevelScreen();
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 1.0f);
    Press('F');  // whatever the speed keys make of it, the start sets 1
    Step();
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 1.5f);
    Step(18);  // 0.5 s at 1.5 is 20 frames, after this first one at 1
    EXPECT_FALSE(Manager().HasStarted());
    Step(2);
    EXPECT_TRUE(Manager().HasStarted());
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 1.0f);
    ASSERT_FALSE(GameEventsManager::Written().empty());
    EXPECT_NE(GameEventsManager::Written().back().find("\"levelId\":\"Level1\""), std::string::npos);
}

TEST_F(Flow, WinShowsTheWinScreenOneAndAHalfSecondsLater) {
    Start(3);
    Play();
    Level()->End(true);
    EXPECT_TRUE(Manager().isGameFinished);
    EXPECT_FALSE(Level()->HasStarted());
    Step(89);
    EXPECT_NE(Hud().CurrentScreen(), Screen::Win);
    Step(1);
    EXPECT_EQ(Hud().CurrentScreen(), Screen::Win);
    // The stars play 0.75 s, then time stops.
    Step(46);
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 0.0f);
}

// The loss vibrates and ends the play at once; the lose screen follows a second later, once
// the chain has been seen falling into the hole.
TEST_F(Flow, LossVibratesAtOnceAndShowsTheLoseScreenASecondLater) {
    Start(3);
    Play();
    const int vibrations = Haptics().CountVibrations();
    Level()->End(false);
    EXPECT_TRUE(Manager().isGameFinished);
    EXPECT_EQ(Haptics().CountVibrations(), vibrations + 1);
    Step(int(GameManager::LOSE_SCREEN_DELAY * 60) - 2);
    EXPECT_NE(Hud().CurrentScreen(), Screen::Lose);
    Step(3);
    EXPECT_EQ(Hud().CurrentScreen(), Screen::Lose);
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 0.0f);
    // No guard of its own: a second end repeats the end actions.
    Level()->End(false);
    EXPECT_EQ(Haptics().CountVibrations(), vibrations + 2);
}

TEST_F(Flow, DebugKeysEndTheLevelAndChangeTheSpeed) {
    Start(3);
    Play();
    Press('F');
    Step();
    Press('F');
    Step();
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 2.0f);
    eng::Time::SetScale(1);
    Press('S');
    Step();
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 0.5f);
    Press('S');
    Step();
    Press('S');
    Step();
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 0.0f);  // never below 0
    eng::Time::SetScale(1);

    // W and L in one frame: only the first key of the order acts. The level itself goes on.
    Press('L');
    Press('W');
    Step();
    EXPECT_TRUE(Manager().isGameFinished);
    EXPECT_TRUE(Level()->HasStarted());
    EXPECT_NE(Hud().CurrentScreen(), Screen::Lose);
    Step(91);
    EXPECT_EQ(Hud().CurrentScreen(), Screen::Win);
}

TEST_F(Flow, NoKeyActsWhileTheGameIsFinished) {
    Start(3);
    Play();
    Manager().isGameFinished = true;
    Press('F');
    Step();
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 1.0f);
    Press('N');
    Step(3);
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 1);
    Manager().isGameFinished = false;
    Press('N');
    Step(3);
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 2);
    EXPECT_EQ(Settings().GetInt("CompletedLevels"), 1);
}

TEST_F(Flow, GameManagerSwitchesHapticsOff) {
    korvo::HapticsWrapper::Enable();
    Start(3);
    EXPECT_FALSE(korvo::HapticsWrapper::IsEnabled());
}

TEST_F(Flow, LevelScenesComeUpThroughTheLoadingSceneFirst) {
    StaticSceneLoader::initialised = false;
    Start(3, 2);
    EXPECT_EQ(Scenes().ActiveSceneName(), "Loading");
}

TEST_F(Flow, EachLevelsGameManagerAnswersTheChainAndTheHudTheLevel) {
    Start(3);
    const bt::PlayState* first = bt::PlayState::Current();
    EXPECT_EQ(first, static_cast<bt::PlayState*>(&Manager()));
    EXPECT_EQ(bt::LevelHud::Current(), static_cast<bt::LevelHud*>(&Hud()));
    Play();
    EXPECT_TRUE(bt::PlayState::Current()->HasStarted());
    Press('N');
    Step(3);
    ASSERT_EQ(Scenes().ActiveBuildIndex(), 2);
    // The first level's manager went with its scene; the new one answers, not yet started.
    EXPECT_EQ(bt::PlayState::Current(), static_cast<bt::PlayState*>(&Manager()));
    EXPECT_FALSE(bt::PlayState::Current()->HasStarted());
    EXPECT_EQ(bt::LevelHud::Current(), static_cast<bt::LevelHud*>(&Hud()));
}
