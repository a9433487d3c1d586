// The run's one tuning asset: what the debug options change outlives the level it was made in.
#include "engine/core/Log.h"
#include "game/flow/DebugOptions.h"
#include "game/flow/LevelManager.h"
#include "game/gameplay/Bubble.h"
#include "tests/game/scenes/LevelPlayFixture.h"

namespace {

using SharedTuning = LevelPlay;

TEST_F(SharedTuning, DebugChangesLastAcrossALevelLoadAndReachTheNextChain) {
    Load(R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_8", "B_2", "B_8"], "track": "line"})");
    ASSERT_NE(content->config.queueSpeed, 0.3f);
    DebugOptions& options = DebugOptions::Instance();
    options.SetQueueSpeed(0.3f);
    options.SetMergeDistanceRetraction(0.7f);
    eng::Ref<GameManager> first(GameManager::Instance());

    LevelManager::Instance()->ReplayCurrentLevel();
    ASSERT_TRUE(StepUntil([&] { return !first && Level(); }, 10));
    Step(2);
    EXPECT_FLOAT_EQ(options.QueueSpeed(), 0.3f);
    EXPECT_FLOAT_EQ(Manager().config.queueSpeed, 0.3f);
    EXPECT_FLOAT_EQ(Queue().MERGE_DIST_GAIN, 0.7f);

    // The new chain's bubbles were set up with the changed speed: they roll 0.3 a second.
    StartPlay();
    Bubble* head = Queue().GetAllBubbles().front().Get();
    const float before = head->DistanceCovered();
    Step(60);
    EXPECT_NEAR(head->DistanceCovered() - before, 0.3f, 0.01f);
}

}  // namespace
