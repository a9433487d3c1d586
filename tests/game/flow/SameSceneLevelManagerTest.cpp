/*
 * Runs SameSceneLevelManager, which plays a list of level definitions inside one scene by
 * replacing the level object each time. A test may adjust the list and the stored progress first,
 * then calls Init, which reads or creates the keys, and ReplayCurrentLevel, which brings up the
 * first level. From there levels are completed, stepped back or loaded by index. Indices count
 * from 0 here, so a stored level of 0 is valid.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "game/flow/SameSceneLevelManager.h"

namespace {

using B = EBubbleType;

class SameScene : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Random::Seed(3);
        manager = &world.CreateObject("Levels").AddComponent<SameSceneLevelManager>();
        // Three definitions that differ only in their goal, enough to tell first, middle and last
        // apart.
        for (B goal : {B::B_8, B::B_16, B::B_32})
            manager->levels.emplace_back(false, 0.1f, 0, goal, std::vector<B>{B::B_2});
        manager->levelTemplate = {"Level", [](eng::SceneObject& root) { root.AddComponent<KorvoLevel>(); }};
        manager->onLevelLoaded.AddListener([this](int n, KorvoLevel* lvl) { loaded.push_back({n, lvl}); });
    }
    eng::SettingsStore& Store() { return world.System<eng::SettingsStore>(); }
    // The level on show: its index in the list, from the definition it was set up with.
    int Shown() {
        KorvoLevel* lvl = manager->GetCurrentLevel();
        if (!lvl || !lvl->GetLevelDefinition()) return -1;
        // The level points at its definition inside the manager's list, so the distance from the
        // list's start is its index. This holds only while the list is not resized with a level
        // up.
        return int(lvl->GetLevelDefinition() - manager->levels.data());
    }
    struct Loaded {
        // The completed count passed to the listener, not the level's index.
        int completed;
        KorvoLevel* level;
    };

    eng::World world;
    SameSceneLevelManager* manager = nullptr;
    std::vector<Loaded> loaded;
};

// A first start: the keys are written as 0, the levels come in order, each replacing the
// last in the same scene, and after the last one they come at random.
TEST_F(SameScene, PlaysTheListInOrderInOneSceneThenAtRandom) {
    manager->Init();
    EXPECT_EQ(SameSceneLevelManager::Instance(), manager);
    EXPECT_EQ(manager->Owner().SceneId(), eng::kSurvivorScene);
    EXPECT_EQ(Store().GetInt("CompletedLevels", -1), 0);
    EXPECT_EQ(Store().GetInt("CurrentLevel", -1), 0);

    manager->ReplayCurrentLevel();
    EXPECT_EQ(Shown(), 0);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].completed, 0);
    EXPECT_EQ(loaded[0].level, manager->GetCurrentLevel());

    for (int next : {1, 2}) {
        // This reference turns false once the old level is destroyed, which is checked after a
        // frame has run.
        eng::Ref<KorvoLevel> before(manager->GetCurrentLevel());
        manager->OnCompleteLevel();
        world.Step(1.0f / 60);
        EXPECT_FALSE(before) << "the level it replaced is gone";
        EXPECT_EQ(Shown(), next);
        EXPECT_EQ(Store().GetInt("CurrentLevel", -1), next);
        EXPECT_EQ(Store().GetInt("CompletedLevels", -1), next);
        EXPECT_EQ(loaded.back().completed, next);
    }
    // All three done: each next level is another one than the one just played.
    std::set<int> seen;
    for (int i = 0; i < 40; ++i) {
        // Taken before completing, because the random choice must avoid this index.
        const int was = manager->GetCurrentLevelIndex();
        manager->OnCompleteLevel();
        EXPECT_NE(Shown(), was);
        seen.insert(Shown());
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST_F(SameScene, PreviousWrapsAndCountsDownAndABadIndexLoadsNothing) {
    Store().SetInt("CompletedLevels", 1);
    Store().SetInt("CurrentLevel", 0);
    manager->Init();
    manager->ReplayCurrentLevel();
    // From index 0 it wraps to 2 and the count falls from 1 to 0. The second call goes to 1 and
    // leaves the count at 0.
    manager->LoadPreviousLevel();
    EXPECT_EQ(Shown(), 2) << "from the first level to the last";
    EXPECT_EQ(manager->GetCompletedLevels(), 0);
    EXPECT_EQ(Store().GetInt("CompletedLevels", -1), 0);
    manager->LoadPreviousLevel();
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(manager->GetCompletedLevels(), 0) << "the count stops at 0";

    // One index just past the end and one below the start. Each removes the level on show and
    // notifies no listener, but the current index stays at 1.
    for (int bad : {3, -1}) {
        eng::LogCapture log;
        const size_t before = loaded.size();
        manager->LoadLevel(bad);
        EXPECT_EQ(log.Count(eng::LogLevel::Error,
                            "level index " + std::to_string(bad) + " out of bounds! Returning null"),
                  1);
        EXPECT_EQ(manager->GetCurrentLevel(), nullptr);
        EXPECT_EQ(loaded.size(), before);
        EXPECT_EQ(manager->GetCurrentLevelIndex(), 1) << "the index stays";
    }
}

TEST_F(SameScene, ASingleLevelIsReplayedWhenItIsDone) {
    // Cut down before Init, so the manager only ever knows one level.
    manager->levels.resize(1);
    manager->Init();
    manager->ReplayCurrentLevel();
    eng::Ref<KorvoLevel> first(manager->GetCurrentLevel());
    manager->OnCompleteLevel();
    world.Step(1.0f / 60);
    // The level was built anew: the old object is gone although the same index is shown.
    EXPECT_FALSE(first);
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(manager->GetCompletedLevels(), 1);
}

}  // namespace
