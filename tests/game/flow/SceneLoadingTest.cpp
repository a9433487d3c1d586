/*
 * Follows the start of the game from the "Loading" scene to the first level, checking the status
 * text, the bar, the stored progress and the scene that comes up. SceneLoader hands its label and
 * bar to the static StaticSceneLoader, which loads the saved level in the background, reports
 * progress frame by frame and then lets the level scene in. That static state is shared by all
 * worlds, so Boot resets it before loading. Tests store their progress before Boot and then step
 * until a level is active.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlowFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiImage.h"
#include "game/flow/SceneLoader.h"
#include "game/utils/GameUtils.h"

namespace {

// The game's start: the survivors, then "Loading", which loads the saved level in the
// background. Every frame's status line and bar are kept.
class Loading : public Flow {
protected:
    std::vector<std::string> statusLines;
    // Runs parallel to statusLines: each entry is the bar's fill when that line first appeared.
    std::vector<float> fills;
    int completions = 0;
    StaticSceneLoader::ListenerId listener = 0;

    void TearDown() override {
        // The callback captures this fixture and the loader is static, so it must be removed
        // before the fixture goes.
        StaticSceneLoader::UnsubscribeOnCompleteAllTasks(listener);
        Flow::TearDown();
    }

    void Boot(int levels, int asyncFrames = 4) {
        std::vector<std::string> names{"Loading"};
        for (int i = 1; i <= levels; ++i) names.push_back("Level" + std::to_string(i));
        ASSERT_TRUE(Scenes().SetBuildList(names));
        // The number of frames a background load takes to reach 0.9, where it is held until the
        // scene is let in.
        Scenes().SetAsyncLoadFrames(asyncFrames);
        Scenes().SetBuilder([](eng::World& w, int index) {
            if (index == 0) {
                auto& label = w.CreateObject("Status").AddComponent<eng::Label>();
                auto& bar = w.CreateObject("Bar").AddComponent<eng::UiImage>();
                bar.SetFill(eng::FillMethod::Horizontal);
                // The loader gets the widgets of its own scene; they disappear with that scene
                // when the level replaces it.
                w.CreateObject("SceneLoader").AddComponent<SceneLoader>(&label, &bar);
                return;
            }
            w.CreateObject("GameManager").AddComponent<CustomGameManager>();
            w.CreateObject("GameEventsManager").AddComponent<GameEventsManager>();
            w.CreateObject("Level").AddComponent<ProbeLevel>();
        });
        listener = StaticSceneLoader::SubscribeOnCompleteAllTasks([this] { ++completions; });
        world.CreateObject("LevelManager").AddComponent<LevelManager>();
        world.CreateObject(korvo::SoundManager::OBJECT_NAME).AddComponent<korvo::SoundManager>();
        world.CreateObject("UserInterfaceManager").AddComponent<UserInterfaceManager>();
        // Flow::SetUp marks the loader as initialised, so it is reset for a real start-up. The
        // subscription made above survives this, as the one completion counted in the first test
        // shows.
        StaticSceneLoader::ResetAll();
        StaticSceneLoader::LoadScene("Loading");
    }
    // Steps until the level scene is up, recording the loading scene's widgets.
    void RunUntilLevel(int maxFrames = 30) {
        // An index below 1 means that no level is active yet; the frame limit ends the loop if
        // none ever comes.
        for (int i = 0; i < maxFrames && Scenes().ActiveBuildIndex() < 1; ++i) {
            Step();
            // The label is looked up anew each frame because it dies with the loading scene. A
            // line is recorded only when the text changes, so a status that stays for several
            // frames appears once.
            if (eng::Label* s = StaticSceneLoader::status.Get())
                if (statusLines.empty() || statusLines.back() != s->Text()) {
                    statusLines.push_back(s->Text());
                    fills.push_back(StaticSceneLoader::progress->FillAmount());
                }
        }
        // One more frame for the level scene that has just come up.
        Step();
    }
};

}  // namespace

TEST_F(Loading, FirstStartWithNoKeysLoadsLevelOneBehindTheLoadingScreen) {
    Boot(3);
    Step();
    EXPECT_EQ(Scenes().ActiveSceneName(), "Loading");
    RunUntilLevel();
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 1);
    EXPECT_TRUE(StaticSceneLoader::initialised);
    EXPECT_EQ(StaticSceneLoader::phase, StaticSceneLoader::LoadingPhase::DONE);
    EXPECT_EQ(completions, 1);
    // Four frames lead to 0.9 in steps of 0.225, and the text shows the share of 0.9: 0.225 / 0.9
    // is 25%, 0.45 / 0.9 is 50%. At 0.9 itself the line reads "Done!", so 100% does not appear.
    const std::vector<std::string> expected{"Loading... 0%", "Loading... 25%", "Loading... 50%",
                                            "Loading... 75%", "Done!"};
    EXPECT_EQ(statusLines, expected);
    EXPECT_FLOAT_EQ(fills.front(), 0.0f);
    EXPECT_FLOAT_EQ(fills.back(), 1.0f);
    // The level manager met the first start: both keys written, level 1 captioned.
    EXPECT_EQ(Settings().GetInt("CompletedLevels", -1), 0);
    EXPECT_EQ(Settings().GetInt("CurrentLevel", -1), 1);
    EXPECT_EQ(Hud().LevelNumber(), 1);
    EXPECT_EQ(Hud().CurrentScreen(), UserInterfaceManager::Screen::PreLevel);
    ASSERT_NE(Level(), nullptr);
    EXPECT_TRUE(Level()->HasStarted());
    // Come up through the loading scene, the level's game manager leaves it alone.
    Step(5);
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 1);
}

TEST_F(Loading, ASavedLevelThatCannotBePlayedStartsTheNextThatCan) {
    // Scene 2 is both the saved level and the one refused, so the start moves on to 3 and stores
    // it. Nothing was won, so the count stays at 1.
    StaticSceneLoader::isLevelPlayable = [](int index) { return index != 2; };
    Settings().SetInt("CompletedLevels", 1);
    Settings().SetInt("CurrentLevel", 2);
    Boot(3);
    RunUntilLevel();
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 3);
    EXPECT_EQ(Settings().GetInt("CurrentLevel"), 3);
    EXPECT_EQ(Settings().GetInt("CompletedLevels"), 1);
}

TEST_F(Loading, WhenNoLevelCanBePlayedTheLoadingScreenSaysSo) {
    StaticSceneLoader::isLevelPlayable = [](int) { return false; };
    Settings().SetInt("CurrentLevel", 2);
    eng::LogCapture cap;
    Boot(3);
    // No level ever becomes active, so all 120 frames run, and the error must still be logged just
    // once.
    RunUntilLevel(120);
    EXPECT_EQ(Scenes().ActiveSceneName(), "Loading");
    ASSERT_NE(StaticSceneLoader::status.Get(), nullptr);
    EXPECT_EQ(StaticSceneLoader::status->Text(), StaticSceneLoader::NO_PLAYABLE_LEVEL);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "No level scene can be played"), 1);
    EXPECT_EQ(Settings().GetInt("CurrentLevel"), 2) << "the progress is left as it was";
}

TEST_F(Loading, HalfTheHeldProgressReadsFiftyPercentOnAHalfBar) {
    Boot(3, 2);  // two frames to 0.9: 0.45 after the first
    Step(2);     // the loading scene comes up, and its first step starts the load
    // Kept in a local so that its progress can still be read after the level is up.
    auto load = StaticSceneLoader::async;
    ASSERT_NE(load, nullptr);
    ASSERT_FLOAT_EQ(load->Progress(), 0.45f);
    Step();  // the task reads it on its next step
    // Half of the way to the hold: 0.45 / 0.9 = 0.5.
    EXPECT_EQ(StaticSceneLoader::status->Text(), "Loading... 50%");
    EXPECT_FLOAT_EQ(StaticSceneLoader::progress->FillAmount(), 0.5f);
    // Held back at 0.9 it is counted as loaded, and shown by the next start-up step.
    RunUntilLevel();
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 1);
    EXPECT_FLOAT_EQ(load->Progress(), 1.0f);
}

TEST_F(Loading, StatusTextAndFillFollowTheProgressUpToTheHold) {
    struct Case {
        float progress;
        const char* text;
        float fill;
    };
    // Both divide by 0.9, so 0.2 gives 22%. Past the hold they differ: 1.0 / 0.9 gives 111% in the
    // text, while the fill stops at 1.
    for (Case c : {Case{0, "Loading... 0%", 0}, Case{0.45f, "Loading... 50%", 0.5f},
                   Case{0.2f, "Loading... 22%", 0.2f / 0.9f}, Case{0.9f, "Loading... 100%", 1},
                   Case{1.0f, "Loading... 111%", 1}}) {
        EXPECT_EQ(StaticSceneLoader::LoadingText("", c.progress), c.text) << c.progress;
        EXPECT_FLOAT_EQ(StaticSceneLoader::LoadingFill(c.progress), c.fill) << c.progress;
    }
    EXPECT_EQ(StaticSceneLoader::LoadingText("[2/3] ", 0.45f), "[2/3] Loading... 50%");
}

TEST_F(Loading, PrefixGoesInFrontOfEveryStatusLine) {
    Boot(3);
    Step();
    StaticSceneLoader::PREFIX_STATUS = "Bubbles: ";
    RunUntilLevel();
    ASSERT_FALSE(statusLines.empty());
    EXPECT_EQ(statusLines.back(), "Bubbles: Done!");
    // Searching backwards from position 0 can only match at the very start, so 0 means that the
    // line begins with the prefix.
    EXPECT_EQ(statusLines[statusLines.size() - 2].rfind("Bubbles: Loading... ", 0), 0u);
}

TEST_F(Loading, TheOwnerAgainChangesNothingAndKeepsTheLoad) {
    Boot(3);
    // Enough frames for the loading scene to come up and its background load to begin.
    Step(3);
    auto* loader = world.FindComponent<SceneLoader>();
    ASSERT_NE(loader, nullptr);
    auto load = StaticSceneLoader::async;
    ASSERT_NE(load, nullptr);
    auto& other = world.CreateObject("Other").AddComponent<eng::Label>();
    // The loader that already owns the screen is refused: the new label is ignored, and the load
    // under way goes on instead of starting again.
    EXPECT_FALSE(StaticSceneLoader::SetNewOwner(loader, &other, nullptr));
    EXPECT_EQ(StaticSceneLoader::status.Get(), loader->status.Get());
    EXPECT_EQ(StaticSceneLoader::async, load);
    RunUntilLevel();
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 1);
}

TEST_F(Loading, SavedLevelIsTheOneLoaded) {
    Settings().SetInt("CompletedLevels", 4);
    Settings().SetInt("CurrentLevel", 3);
    Boot(5);
    RunUntilLevel();
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 3);
    // The number comes from the 4 completed levels, 4 + 1, and not from the scene index 3.
    EXPECT_EQ(Hud().LevelNumber(), 5);
}

TEST_F(Loading, StoredLevelZeroIsCorrectedToOneAndWrittenBack) {
    // Index 0 is the loading scene itself, so taking it literally would never lead to a level.
    Settings().SetInt("CurrentLevel", 0);
    Boot(3);
    RunUntilLevel();
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 1);
    EXPECT_EQ(Settings().GetInt("CurrentLevel"), 1);
}

TEST_F(Loading, SavedLevelThatNamesNoLevelSceneStartsAtAValidOneAndKeepsTheCount) {
    struct Case {
        int saved;
        int starts;
    };
    // With levels 1 to 3, a saved index below the range starts at 1 and one above it at 3, whether
    // it is off by one or by far.
    for (Case c : {Case{-3, 1}, Case{4, 3}, Case{1000, 3}}) {
        SCOPED_TRACE(c.saved);
        // Stands in for the fixture's world, so the helpers Scenes() and Settings() do not apply
        // in this loop and the locals are used.
        eng::World fresh;  // each case a fresh start
        // The loader's static state would otherwise carry over from the case before.
        StaticSceneLoader::ResetAll();
        auto& settings = fresh.System<eng::SettingsStore>();
        settings.SetInt("CompletedLevels", 6);
        settings.SetInt("CurrentLevel", c.saved);
        eng::LogCapture cap;
        auto& scenes = fresh.System<eng::SceneManager>();
        ASSERT_TRUE(scenes.SetBuildList({"Loading", "Level1", "Level2", "Level3"}));
        scenes.SetBuilder([](eng::World& w, int index) {
            if (index == 0) {
                // No label and no bar: the load runs without widgets to report to.
                w.CreateObject("SceneLoader").AddComponent<SceneLoader>(nullptr, nullptr);
                return;
            }
            w.CreateObject("GameManager").AddComponent<CustomGameManager>();
            w.CreateObject("Level").AddComponent<ProbeLevel>();
        });
        fresh.CreateObject("LevelManager").AddComponent<LevelManager>();
        fresh.CreateObject("UserInterfaceManager").AddComponent<UserInterfaceManager>();
        scenes.LoadScene("Loading");
        for (int i = 0; i < 20 && scenes.ActiveBuildIndex() < 1; ++i) fresh.Step(kDt);
        fresh.Step(kDt);
        EXPECT_EQ(scenes.ActiveBuildIndex(), c.starts);
        EXPECT_EQ(settings.GetInt("CurrentLevel"), c.starts);
        EXPECT_EQ(settings.GetInt("CompletedLevels"), 6);
        // The corrected level leaves the count of 6 alone, so the HUD shows 7.
        EXPECT_EQ(UserInterfaceManager::Instance()->LevelNumber(), 7);
        EXPECT_EQ(UserInterfaceManager::Instance()->CurrentScreen(), UserInterfaceManager::Screen::PreLevel);
        EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "names no level scene"), 1);
    }
}

TEST_F(Loading, NegativeCompletedCountStartsFromZeroAtTheSavedLevel) {
    Settings().SetInt("CompletedLevels", -5);
    Settings().SetInt("CurrentLevel", 2);
    eng::LogCapture cap;
    Boot(3);
    RunUntilLevel();
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 2);
    EXPECT_EQ(Settings().GetInt("CompletedLevels"), 0);
    // The count is put back to 0 and the number follows it, 0 + 1, although scene 2 is the one
    // loaded.
    EXPECT_EQ(Hud().LevelNumber(), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "\"CompletedLevels\" -5 is negative"), 1);
}

TEST_F(Loading, EverySceneChangeMakesTheMeterSkipSixtyFrames) {
    Korvo::Utils::GameUtils::FPS::paused = 0;
    StaticSceneLoader::LoadScene(0);
    EXPECT_EQ(Korvo::Utils::GameUtils::FPS::paused, 60);
    // Loading by name acts like loading by index, and the 60 replaces what was left: 3 becomes 60,
    // not 63.
    Korvo::Utils::GameUtils::FPS::paused = 3;
    StaticSceneLoader::LoadScene("Loading");
    EXPECT_EQ(Korvo::Utils::GameUtils::FPS::paused, 60);
}
