/*
 * Runs LevelManager through real scene changes and checks three things against each other: the
 * active scene, the stored keys "CompletedLevels" and "CurrentLevel", and the number on the HUD. A
 * test stores the progress first, since Start lets the manager read it, and then completes levels
 * or goes back. Scene loads take effect during the following frames, hence the two steps after
 * each change. Build index 0 is the loading scene, so levels count from 1.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <set>

#include "FlowFixture.h"
#include "engine/core/Log.h"

TEST_F(Flow, FirstStartWritesTheProgressKeysAndShowsLevelOne) {
    Start(3);
    EXPECT_EQ(Settings().GetInt("CompletedLevels", -1), 0);
    EXPECT_EQ(Settings().GetInt("CurrentLevel", -1), 1);
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 1);
    EXPECT_EQ(Hud().LevelNumber(), 1);
    EXPECT_EQ(Hud().CurrentScreen(), UserInterfaceManager::Screen::PreLevel);
    ASSERT_NE(Level(), nullptr);
    EXPECT_TRUE(Level()->HasStarted());
    EXPECT_FALSE(Manager().isGameFinished);
}

TEST_F(Flow, StoredCurrentLevelZeroIsCorrectedToOne) {
    // Zero is the loading scene's index and names no level, so both the store and the manager must
    // end up at 1.
    Settings().SetInt("CurrentLevel", 0);
    Start(3, 1);
    EXPECT_EQ(Settings().GetInt("CurrentLevel"), 1);
    EXPECT_EQ(Levels().GetCurrentLevelIndex(), 1);
}

TEST_F(Flow, LevelsComeInOrderAndThenAtRandomNeverTheSameTwice) {
    Settings().SetInt("CompletedLevels", 1);
    Settings().SetInt("CurrentLevel", 2);
    Start(3);
    // The number shown is the completed count plus one, here 1 + 1.
    EXPECT_EQ(Hud().LevelNumber(), 2);
    Levels().OnCompleteLevel();
    Step(2);
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 3);
    EXPECT_EQ(Settings().GetInt("CurrentLevel"), 3);
    EXPECT_EQ(Settings().GetInt("CompletedLevels"), 2);
    std::set<int> seen;
    // Level 3 is the last, so each further completion draws a level at random. The 30 draws bring
    // the count from 2 to 32, and with the fixed seed they reach all three levels.
    for (int i = 0; i < 30; ++i) {
        const int before = Scenes().ActiveBuildIndex();
        Levels().OnCompleteLevel();
        Step(2);
        const int now = Scenes().ActiveBuildIndex();
        EXPECT_NE(now, before);
        EXPECT_GE(now, 1);
        seen.insert(now);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(Settings().GetInt("CompletedLevels"), 32);
}

// A run started at a level other than the saved one (the program's --level) shows that
// level's number, not the saved progress, and counts on from it; past the last level the
// count of completions holds, and a run at the saved level keeps the count.
struct ChosenCase {
    const char* name;
    // The first two are stored before the start and `chosen` is the scene then loaded; `shown` is
    // the HUD number at that point and `next` the number after one completion.
    int completed, saved, chosen, shown, next;
};
class ChosenLevel : public Flow, public ::testing::WithParamInterface<ChosenCase> {};

TEST_P(ChosenLevel, ShowsItsOwnNumber) {
    const ChosenCase& c = GetParam();
    Settings().SetInt("CompletedLevels", c.completed);
    Settings().SetInt("CurrentLevel", c.saved);
    Start(5, c.chosen);
    EXPECT_EQ(Scenes().ActiveBuildIndex(), c.chosen);
    EXPECT_EQ(Hud().LevelNumber(), c.shown);
    EXPECT_EQ(Hud().LevelCaption(), "LEVEL " + std::to_string(c.shown));
    Levels().OnCompleteLevel();
    Step(2);
    EXPECT_EQ(Hud().LevelNumber(), c.next);
}

// With 3 completed and level 4 saved, choosing 2 shows 2. Choosing the saved level 2 with 3
// completed shows 3 + 1 = 4 instead. With 9 completed out of five levels the choice no longer
// matters and 10 is shown.
INSTANTIATE_TEST_SUITE_P(Table, ChosenLevel,
                         ::testing::Values(ChosenCase{"AheadOfTheFirst", 0, 1, 4, 4, 5},
                                           ChosenCase{"AheadOfTheSaved", 2, 3, 4, 4, 5},
                                           ChosenCase{"BehindTheSaved", 3, 4, 2, 2, 3},
                                           ChosenCase{"TheSavedOne", 3, 2, 2, 4, 5},
                                           ChosenCase{"PastTheLastLevel", 9, 3, 2, 10, 11}),
                         [](const ::testing::TestParamInfo<ChosenCase>& p) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(p.param.name);
                         });

TEST_F(Flow, WithOneLevelCompletingItReplaysIt) {
    Start(1);
    // There is no other level to draw, so the same scene loads again, and the completion still
    // counts.
    Levels().OnCompleteLevel();
    Step(2);
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 1);
    EXPECT_EQ(Settings().GetInt("CompletedLevels"), 1);
}

TEST_F(Flow, PreviousLevelWrapsAndUncountsACompletion) {
    Start(4);
    // From level 1 it wraps to level 4, while the count, already 0, does not go negative.
    Levels().LoadPreviousLevel();
    Step(2);
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 4);
    EXPECT_EQ(Settings().GetInt("CompletedLevels"), 0);
    Levels().OnCompleteLevel();  // past the last scene with too few completions: at random
    Step(2);
    EXPECT_NE(Scenes().ActiveBuildIndex(), 4);
}

TEST_F(Flow, PreviousLevelFromTheThirdWithTwoCompletions) {
    Settings().SetInt("CompletedLevels", 2);
    Settings().SetInt("CurrentLevel", 3);
    Start(4);
    Levels().LoadPreviousLevel();
    Step(2);
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 2);
    EXPECT_EQ(Settings().GetInt("CompletedLevels"), 1);
}

TEST_F(Flow, SceneWithoutALevelKeepsTheCurrentOneAndStillShowsThePanel) {
    // The fixture's builder looks at this list on every build, so scene 2 comes up with its
    // managers but without a "Level" root.
    withoutLevel = {2};
    Start(3);
    ProbeLevel* first = Level();
    ASSERT_NE(first, nullptr);
    // Dismissed first, so that the panel seen after the load was put up by the new scene and is
    // not left over from the old one.
    Hud().HidePreLevelScreen();
    Levels().LoadLevel(2);
    Step(2);
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 2);
    EXPECT_EQ(Hud().CurrentScreen(), UserInterfaceManager::Screen::PreLevel);
    EXPECT_EQ(Settings().GetInt("CurrentLevel"), 2);
}

TEST_F(Flow, LoseButtonReplaysAndWinButtonGoesOn) {
    Start(3);
    Play();
    Level()->End(false);
    // Pressed before the lose screen's delay has run out, so the button works without the screen
    // being up.
    Hud().LoseButtonPressed();
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 1.0f);
    Step(2);
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 1);
    EXPECT_FALSE(Manager().isGameFinished);
    Play();
    Level()->End(true);
    // The win screen comes after 1.5 s, which is 90 frames; one more makes sure it is there.
    Step(91);
    Hud().WinButtonPressed();
    Step(2);
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 2);
    EXPECT_EQ(Hud().LevelNumber(), 2);
}

// A kill between two writes must not leave a won level counted under the old index: every
// state the file passes through pairs the count with the level it leads to.
TEST_F(Flow, ALevelChangeReachesTheFileAsOneWrite) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("bt_flow_onewrite_" + std::to_string(::getpid()));
    // Process ids are reused, so a directory left by an earlier run is removed first.
    fs::remove_all(dir);
    ASSERT_TRUE(Settings().Open(dir / "settings.json"));
    // Reads the pair through a store in a world of its own, so it sees the file and not the values
    // held in memory; -1 would show a missing key.
    auto onDisk = [&] {
        eng::World probe;
        auto& s = probe.System<eng::SettingsStore>();
        s.Open(dir / "settings.json");
        return std::pair{s.GetInt("CompletedLevels", -1), s.GetInt("CurrentLevel", -1)};
    };
    Start(4);
    EXPECT_EQ(onDisk(), (std::pair{0, 1}));
    std::set<std::pair<int, int>> seen;
    for (int round = 0; round < 2; ++round) {
        Levels().OnCompleteLevel();
        for (int i = 0; i < 3; ++i) {
            Step();
            // Looked at after every frame, so a count and a level written in different frames
            // would leave a mixed pair such as (1, 1) in the set.
            seen.insert(onDisk());
        }
    }
    Levels().LoadPreviousLevel();
    for (int i = 0; i < 3; ++i) {
        Step();
        seen.insert(onDisk());
    }
    // Two completions go from (0, 1) to (1, 2) and (2, 3), and the step back gives (1, 2) again,
    // which the set merges.
    EXPECT_EQ(seen, (std::set<std::pair<int, int>>{{1, 2}, {2, 3}}));
    fs::remove_all(dir);
}

// A level whose file could not be read is passed over, in order and at random, and the count
// of completed levels is kept.
TEST_F(Flow, ALevelThatCannotBePlayedIsPassedOver) {
    StaticSceneLoader::isLevelPlayable = [](int index) { return index != 2; };
    eng::LogCapture cap;
    Start(3);
    // Level 1 is won and scene 2 refused, so scene 3 loads. The count rises by one for the win and
    // not for the level passed over.
    Levels().OnCompleteLevel();
    Step(2);
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 3);
    EXPECT_EQ(Settings().GetInt("CurrentLevel"), 3);
    EXPECT_EQ(Settings().GetInt("CompletedLevels"), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "Level scene 2 cannot be played; going on to 3"), 1);
    // Each round asks for scene 2 directly and then completes whatever came up instead, which adds
    // 10 to the count of 1.
    for (int i = 0; i < 10; ++i) {
        Levels().LoadLevel(2);
        Step(2);
        EXPECT_NE(Scenes().ActiveBuildIndex(), 2);
        Levels().OnCompleteLevel();
        Step(2);
        EXPECT_NE(Scenes().ActiveBuildIndex(), 2);
    }
    EXPECT_EQ(Settings().GetInt("CompletedLevels"), 11);
}

// A count at the int limit wrapped negative at the next win and reset the progress.
TEST_F(Flow, ASavedCountNearTheIntLimitIsBoundedOnLoadAndOnIncrement) {
    Settings().SetInt("CompletedLevels", std::numeric_limits<int>::max());
    eng::LogCapture cap;
    Start(3);
    EXPECT_EQ(Levels().GetCompletedLevels(), LevelManager::MAX_COMPLETED_LEVELS);
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "\"CompletedLevels\" 2147483647 is above"), 1);
    for (int i = 0; i < 3; ++i) {
        Levels().OnCompleteLevel();
        Step(2);
    }
    EXPECT_EQ(Settings().GetInt("CompletedLevels"), LevelManager::MAX_COMPLETED_LEVELS);
    // The number shown is one above the count, so the limit must lie below the largest int for
    // this sum to fit.
    EXPECT_EQ(Hud().LevelNumber(), LevelManager::MAX_COMPLETED_LEVELS + 1);
}
