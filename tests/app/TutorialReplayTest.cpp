// The first level's aiming hint, replayed from a recording of a player who only taps: the
// hand and its line stay until the first shot leaves, then go for good.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "ProgramFixture.h"
#include "app/Game.h"
#include "app/Options.h"
#include "engine/backend/headless/HeadlessPlatform.h"
#include "engine/core/World.h"
#include "game/flow/AimTutorial.h"
#include "game/flow/UserInterfaceManager.h"
#include "game/gameplay/Cannon.h"
#include "game/gameplay/CustomLevel.h"
#include "game/gameplay/LineOfSight.h"
#include "game/scenes/ContentLoader.h"

namespace {

class TutorialReplay : public bt::test::ProgramFixture {};

TEST_F(TutorialReplay, ALevelOnePlayedByTapsOnlyLosesTheHintWithTheFirstShot) {
    const std::string levelFile = (content::ContentDir() / "levels" / "level01.json").string();
    {
        std::ofstream rec(dir / "taps.jsonl");
        rec << R"({"seed":4,"screen":[1080,1920],"levelFile":")" << levelFile << R"(","frames":150})" << '\n';
        // The pre-level panel, then two taps on the field, each down and up at one point.
        for (auto [frame, x, y] : {std::tuple{3, 540, 960}, {60, 700, 1300}, {110, 380, 1250}}) {
            rec << R"({"frame":)" << frame << R"(,"finger":0,"phase":"down","x":)" << x << R"(,"y":)" << y
                << "}\n";
            rec << R"({"frame":)" << frame + 1 << R"(,"finger":0,"phase":"up","x":)" << x << R"(,"y":)" << y
                << "}\n";
        }
    }
    bt::Options o = Parse(
        {"--headless", "--replay", (dir / "taps.jsonl").string(), "--data-dir", (dir / "data").string()});
    eng::HeadlessPlatform platform(1080, 1920);
    int shownBeforeShot = 0, shownAfterShot = 0, framesAfterShot = 0;
    bt::RunHooks hooks;
    hooks.presented = [&](eng::World& world, uint64_t) {
        auto* level = world.FindComponent<CustomLevel>();
        auto* ui = UserInterfaceManager::Instance();
        if (!level || !level->_cannon || !ui || !ui->_tutorial) return;
        const bool shown = ui->_tutorial->ActiveInHierarchy();
        if (level->_cannon->ShotsFired() == 0) {
            shownBeforeShot += shown;
        } else if (++framesAfterShot > 1) {
            // The hint's task notices the shot on the next frame.
            shownAfterShot += shown;
        }
    };
    hooks.finished = [&](eng::World& world) {
        auto* tutorial = world.FindComponent<AimTutorial>();
        ASSERT_NE(tutorial, nullptr) << "level 1 teaches aiming";
        EXPECT_TRUE(tutorial->Ended());
        EXPECT_FALSE(tutorial->FingerMoved()) << "no drag in this run";
        LineOfSight* line = tutorial->_ballLineOfSight.Get();
        ASSERT_NE(line, nullptr);
        EXPECT_FALSE(line->Owner().ActiveInHierarchy());
    };
    bt::RunSummary s;
    ASSERT_EQ(bt::RunGame(o, platform, s, hooks), 0);
    EXPECT_GE(s.shots, 1);
    EXPECT_GT(shownBeforeShot, 30) << "the hint shows while the player has not shot";
    EXPECT_GT(framesAfterShot, 10);
    EXPECT_EQ(shownAfterShot, 0) << "the hint outlived the first shot";
}

}  // namespace
