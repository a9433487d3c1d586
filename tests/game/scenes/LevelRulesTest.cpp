/*
 * Plays small levels through the LevelPlay fixture and checks how they score, end and choose their
 * track. A test loads a level from inline JSON, calls StartPlay where the clock has to run, then
 * raises chain events or moves bubbles by hand instead of waiting for play to bring them about.
 * Step advances whole frames, sixty to a second, and the outcome is read back from the level, the
 * HUD, the manager and captured log lines. A log capture has to exist before the action whose
 * lines it counts, which for setup outcomes means before Load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "LevelPlayFixture.h"
#include "engine/core/Log.h"
#include "game/gameplay/BlackHole.h"
#include "game/gameplay/Bubble.h"
#include "game/gameplay/Indy.h"
#include "game/gameplay/TrackManager.h"
#include "game/gameplay/TrackPathHolder.h"

namespace {
// No two neighbours in this chain are alike and none has the goal value; tests that need a match
// or a goal raise the event themselves.
constexpr const char* kLevel =
    R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_8", "B_2"], "track": "line"})";

// Raises the chain's match event as its merges do, and returns the score added by each.
std::vector<int> ScoreMatches(CustomLevel& level, BubbleQueue& queue, int count) {
    std::vector<int> added;
    for (int i = 1; i <= count; ++i) {
        // Taking the difference gives each match's own points, whatever score the level already
        // had.
        const int before = level.Score();
        queue.onMatchMade.Invoke(i);
        added.push_back(level.Score() - before);
    }
    return added;
}
}  // namespace

TEST_F(LevelPlay, MatchScoresFollowTheMultiplierTable) {
    Load(kLevel);
    Manager().config.baseScore = 100;
    Manager().config.matchMultiplierTable = {1, 2, 3, 5};
    // Match i uses entry i - 1 up to the third entry, and matches 4 and 5 stay on that one, so the
    // final 5 is not reached. The HUD total is 100 + 200 + 3 * 300 = 1200.
    EXPECT_EQ(ScoreMatches(*Level(), Queue(), 5), (std::vector<int>{100, 200, 300, 300, 300}));
    EXPECT_EQ(Hud().Score(), 1200);
    EXPECT_EQ(Level()->MatchesMade(), 5);

    struct Case {
        float multiplier;
        int points;
    };
    // Points are cut to a whole number, not rounded: 100 * 0.999 is 99.9 and scores 99. The second
    // entry, 9, keeps the table from being a one-entry table, which is reported as too short.
    for (Case c : {Case{1.5f, 150}, Case{0.999f, 99}}) {
        Manager().config.matchMultiplierTable = {c.multiplier, 9};
        EXPECT_EQ(ScoreMatches(*Level(), Queue(), 1), std::vector<int>{c.points}) << c.multiplier;
    }
}

TEST(LevelScore, StopsAtTheIntLimitsInsteadOfWrapping) {
    constexpr int kMax = std::numeric_limits<int>::max();
    EXPECT_EQ(CustomLevel::ScoreAfter(100, 200), 300);
    // The true sum is 95 above the limit, and signed overflow is undefined in C++, so the sum has
    // to be held at the limit rather than formed in an int.
    EXPECT_EQ(CustomLevel::ScoreAfter(kMax - 5, 100), kMax);
    EXPECT_EQ(CustomLevel::ScoreAfter(kMax, kMax), kMax);
    EXPECT_EQ(CustomLevel::ScoreAfter(std::numeric_limits<int>::min() + 1, -10),
              std::numeric_limits<int>::min());
}

TEST_F(LevelPlay, ShortMultiplierTableIsRefusedOnceAndScoresPlainly) {
    Load(kLevel);
    Manager().config.baseScore = 100;
    eng::LogCapture cap;
    Manager().config.matchMultiplierTable = {};
    // With no entries the base score counts once, as if multiplied by 1. With the single entry 2,
    // both matches below use it and score 200.
    EXPECT_EQ(ScoreMatches(*Level(), Queue(), 2), (std::vector<int>{100, 100}));
    Manager().config.matchMultiplierTable = {2};
    EXPECT_EQ(ScoreMatches(*Level(), Queue(), 2), (std::vector<int>{200, 200}));
    // Four matches over two different short tables still log one error, so the report is not
    // repeated per match or per table.
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "matchMultiplierTable"), 1);
}

TEST_F(LevelPlay, GoalBonusLandsWhenTheHudTrailArrives) {
    Load(kLevel);
    StartPlay();
    const int before = Level()->Score();
    Queue().onGoalBubbleDestroyed.Invoke({1, 2, 0}, eng::Rgba::White());
    // Stops two frames short of the trail's end; the four frames below pass it by two. The margin
    // keeps rounding in the frame count from deciding the result.
    Step(int(UserInterfaceManager::GOAL_TRAIL_SECONDS * 60) - 2);
    EXPECT_EQ(Level()->Score(), before);
    Step(4);
    EXPECT_EQ(Level()->Score(), before + content->config.goalBallValue);
    EXPECT_EQ(Hud().Score(), Level()->Score());
}

// The first chain bubble in the hole loses the level; the rest of the chain is drawn in after
// it as part of the same loss, reporting nothing more.
TEST_F(LevelPlay, TheFirstChainBubbleInTheBlackHoleLosesAndTheRestFallInAfterIt) {
    Load(kLevel);
    StartPlay();
    eng::LogCapture cap;
    const float end = Level()->TrackPath()->Length();
    for (int i = 0; i < 2; ++i) {
        // The black hole sits at the track's end. The Step after each move gives the first bubble
        // a frame there alone, so the second arrives when the loss has already begun.
        Queue().GetAllBubbles()[size_t(i)]->UpdateDistanceCovered(end);
        Step();
    }
    // Runs one frame past the lose screen's delay, so that a second loss or report would have had
    // time to appear in the counts.
    Step(int(GameManager::LOSE_SCREEN_DELAY * 60) + 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Info, "Game Over"), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Info, "BlackHole touched by "), 1);
    int loseReports = 0;
    for (const std::string& line : GameEventsManager::Written())
        if (line.find("\"completed\":false") != std::string::npos) ++loseReports;
    EXPECT_EQ(loseReports, 1);
}

TEST_F(LevelPlay, FlyingShotPassesTheBlackHoleUnreported) {
    Load(kLevel);
    StartPlay();
    eng::LogCapture cap;
    Bubble* loaded = TheCannon().LoadedBubble();
    // The loaded bubble belongs to the cannon, not the chain. Placed exactly on the hole it surely
    // overlaps it, so the missing log line cannot be put down to a near miss.
    loaded->GetTransform().SetPosition(Level()->GetBlackHole()->GetTransform().Position());
    Step(2);
    EXPECT_EQ(cap.Count(eng::LogLevel::Info, "BlackHole touched by "), 0);
    EXPECT_TRUE(Level()->HasStarted());
}

TEST_F(LevelPlay, EmptyStartingChainWinsDuringSetup) {
    // The win is logged inside Load itself, so a capture made after it would miss the line.
    eng::LogCapture cap;
    Load(R"({"goalValue": "B_8", "startingQueue": [], "track": "line"})");
    EXPECT_EQ(cap.Count(eng::LogLevel::Info, "Game Win"), 1);
    EXPECT_FALSE(Level()->HasStarted());
    EXPECT_TRUE(Manager().isGameFinished);
}

TEST_F(LevelPlay, NamedTrackIsUsedAndTheTrackManagerIsNotAsked) {
    Load(kLevel);
    // The index stays at -1 until the manager picks a track; a pick gives 0 or more.
    EXPECT_EQ(TrackManager::Instance()->LastPickedTrackIndex(), -1);
    EXPECT_NEAR(Level()->TrackPath()->Length(), 10.0f, 1e-3f);
}

TEST_F(LevelPlay, LevelWithoutATrackGetsOneFromTheTrackManager) {
    Load(R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_8"]})");
    EXPECT_GE(TrackManager::Instance()->LastPickedTrackIndex(), 0);
    ASSERT_NE(Level()->TrackPath(), nullptr);
    EXPECT_NE(Level()->GetBlackHole(), nullptr);
}

TEST_F(LevelPlay, UnknownTrackNameFallsBackToAPick) {
    eng::LogCapture cap;
    Load(R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_8"], "track": "nowhere"})");
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "\"nowhere\""), 1);
    EXPECT_GE(TrackManager::Instance()->LastPickedTrackIndex(), 0);
}

TEST_F(LevelPlay, IndyRunsAlongTheTrackAtItsOwnSpeed) {
    Load(
        R"({"goalValue": "B_64", "startingQueue": ["B_2"], "track": "line", "indy": {"startingPos": 1, "speed": 0.5}})");
    Indy& indy = *Level()->_indy;
    EXPECT_FLOAT_EQ(indy.DistanceCovered(), 1.0f);  // time stands still behind the panel
    // Read before StartPlay, so that game time passing inside StartPlay is counted as well. One
    // second at speed 0.5 from position 1 ends at 1.5.
    const double t0 = eng::Time::Now();
    StartPlay();
    Step(60);
    EXPECT_NEAR(indy.DistanceCovered(), 1.0f + 0.5f * float(eng::Time::Now() - t0), 1e-3f);
    eng::Vec3 at = Level()->TrackPath()->PointAt(indy.DistanceCovered(), eng::TrackPath::EndMode::Clamp);
    EXPECT_NEAR(indy.GetTransform().Position().x, at.x, 1e-4f);
}
