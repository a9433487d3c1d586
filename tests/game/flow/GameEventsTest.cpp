/*
 * Sends level-start events to a GameEventsManager and checks what becomes of them when the output
 * file fails and when very many arrive. The output file and the list of written lines are static,
 * so they are cleared around each test.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/flow/GameEventsManager.h"

namespace {

struct GameEvents : ::testing::Test {
    eng::World world;
    GameEventsManager& events = world.CreateObject("GameEventsManager").AddComponent<GameEventsManager>();
    void SetUp() override { GameEventsManager::ClearWritten(); }
    void TearDown() override {
        GameEventsManager::SetOutputFile({});
        GameEventsManager::ClearWritten();
    }
};

// A full disk took every event without a word.
TEST_F(GameEvents, EventsLostOnAFullDiskAreReportedOnceAndCounted) {
    // On Linux this device opens normally but fails each write for lack of space.
    GameEventsManager::SetOutputFile("/dev/full");
    eng::LogCapture cap;
    for (int i = 0; i < 20; ++i) events.OnGameLevelStarted("Level1");
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "Cannot write game events to /dev/full"), 1);
    EXPECT_EQ(cap.Lines().size(), 1u);
    EXPECT_EQ(GameEventsManager::Written().size(), 20u) << "still kept in memory";
}

// A long run's list grew without end.
TEST_F(GameEvents, TheListInMemoryKeepsTheNewestLinesOnly) {
    for (int i = 0; i < 10000; ++i) events.OnGameLevelStarted("Level" + std::to_string(i));
    const auto& lines = GameEventsManager::Written();
    EXPECT_LE(lines.size(), GameEventsManager::kMaxKeptLines);
    // The lower bound lets old lines be dropped in blocks, as long as half the limit remains.
    EXPECT_GE(lines.size(), GameEventsManager::kMaxKeptLines / 2);
    EXPECT_NE(lines.back().find("\"levelId\":\"Level9999\""), std::string::npos);
}

}  // namespace
