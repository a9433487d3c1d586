#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "ProgramFixture.h"
#include "app/Game.h"
#include "app/Options.h"
#include "engine/backend/headless/HeadlessPlatform.h"
#include "engine/core/Log.h"
#include "game/flow/GameEventsManager.h"
#include "game/framework/HighScoreEvent.h"
#include "game/framework/JsonLinesAnalyticsProvider.h"
#include "game/framework/KorvoAnalytics.h"
#include "game/framework/KorvoMain.h"
#include "game/scenes/ContentLoader.h"

namespace fs = std::filesystem;
using Touch = eng::HeadlessPlatform::ScriptedTouch;

namespace {

class Program : public bt::test::ProgramFixture {};

}  // namespace

// One tap on the pre-level panel, one shot at the chain's only bubble: it merges into the
// goal, leaves, and the run ends once the win screen has shown.
TEST_F(Program, LevelFileRunEndsWithTheWinAndReportsIt) {
    Write("level.json", R"({"goalValue": "B_8", "startingQueue": ["B_4"], "track": "line"})");
    bt::Options o = Parse({"--headless", "--seed", "5", "--data-dir", (dir / "data").string(), "--level-file",
                           (dir / "level.json").string()});
    eng::HeadlessPlatform platform(1080, 1920);
    platform.Queue({3, 0, Touch::Phase::Down, {540, 960}});
    platform.Queue({4, 0, Touch::Phase::Up, {540, 960}});
    // The chain's bubble rolls from x = 3 toward −x at 0.35 units a second.
    platform.Queue({45, 0, Touch::Phase::Down, {820, 1160}});
    platform.Queue({46, 0, Touch::Phase::Up, {820, 1160}});
    bt::RunSummary s;
    ASSERT_EQ(bt::RunGame(o, platform, s), 0);
    EXPECT_EQ(s.result, "won");
    EXPECT_EQ(s.level, 1);
    EXPECT_EQ(s.shots, 1);
    EXPECT_EQ(s.merges, 1);
    EXPECT_EQ(s.chain, 0);
    EXPECT_EQ(s.score, 300);  // the match at table[0] and the goal bubble's 200
    EXPECT_LT(s.frames, bt::kLevelFileFrameCap);
    EXPECT_EQ(s.ToJson(), "{\"level\":1,\"result\":\"won\",\"score\":300,\"frames\":" +
                              std::to_string(s.frames) + ",\"shots\":1,\"merges\":1,\"chain\":0}");
    // The events went to the data folder; the player's progress was left alone.
    const std::string events = Read(dir / "data" / "events.jsonl");
    EXPECT_NE(events.find("\"completed\":true"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "data" / "settings.json"));
}

// The framework starts with the run, through the loading scene or straight at a level, and an
// analytics event sent during play reaches the run's provider: the JSON-lines file in the data
// folder, or the log (the browser's console) when the front end asks for it.
TEST_F(Program, AnalyticsEventsOfTheRunReachItsProvider) {
    const Korvo::Analytics::HighScoreEvent event(5, 9);
    for (const char* level : {"0", "3"}) {
        SCOPED_TRACE(level);
        fs::remove(dir / "data" / "analytics.jsonl");
        bt::Options o =
            Parse({"--headless", "--data-dir", (dir / "data").string(), "--level", level, "--frames", "20"});
        eng::HeadlessPlatform platform(1080, 1920);
        bt::RunHooks hooks;
        hooks.presented = [&](eng::World&, uint64_t frame) {
            if (frame == 10) Korvo::KorvoAnalytics::SendEvent(event);
        };
        eng::LogCapture log;
        bt::RunSummary s;
        ASSERT_EQ(bt::RunGame(o, platform, s, hooks), 0);
        EXPECT_EQ(log.Count(eng::LogLevel::Warning, "before start-up"), 0);
        EXPECT_EQ(Read(dir / "data" / "analytics.jsonl"),
                  Korvo::Analytics::JsonLinesAnalyticsProvider::ToJsonLine(event) + "\n");
    }
    bt::Options o =
        Parse({"--headless", "--data-dir", (dir / "data").string(), "--level", "3", "--frames", "20"});
    eng::HeadlessPlatform platform(1080, 1920);
    bt::RunHooks hooks;
    hooks.analyticsToLog = true;
    hooks.presented = [&](eng::World&, uint64_t frame) {
        if (frame == 10) Korvo::KorvoAnalytics::SendEvent(event);
    };
    eng::LogCapture log;
    bt::RunSummary s;
    fs::remove(dir / "data" / "analytics.jsonl");
    ASSERT_EQ(bt::RunGame(o, platform, s, hooks), 0);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "Analytics: {\"event\":\"high_score\""), 1);
    EXPECT_FALSE(fs::exists(dir / "data" / "analytics.jsonl"));
}

TEST_F(Program, LevelIndexRunSavesTheCurrentLevelAndReportsTheChain) {
    bt::Options o =
        Parse({"--headless", "--data-dir", (dir / "data").string(), "--level", "2", "--frames", "50"});
    eng::HeadlessPlatform platform(1080, 1920);
    bt::RunSummary s;
    ASSERT_EQ(bt::RunGame(o, platform, s), 0);
    EXPECT_EQ(s.level, 2);
    EXPECT_EQ(s.result, "running");
    EXPECT_EQ(s.frames, 50u);
    std::string error;
    auto level = content::LoadLevel(content::ContentDir() / "levels" / "level02.json", error);
    ASSERT_TRUE(level) << error;
    EXPECT_EQ(s.chain, int(level->startingQueue.size()));
    auto settings = nlohmann::json::parse(Read(dir / "data" / "settings.json"));
    EXPECT_EQ(settings["CurrentLevel"], 2);
    EXPECT_EQ(settings["CompletedLevels"], 0);
}

TEST_F(Program, BinaryPrintsOneSummaryLineWithTheLevelsTrueState) {
    Write("three.json", R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_8", "B_2"], "track": "line"})");
    Write("empty.json", R"({"goalValue": "B_8", "startingQueue": [], "track": "line"})");
    const std::string common =
        "--headless --data-dir " + (dir / "data").string() + " --frames 30 --level-file ";
    int rc = -1;
    std::string out = RunBinary(common + (dir / "three.json").string(), rc);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    auto j = nlohmann::json::parse(out);
    EXPECT_EQ(j["level"], 1);
    EXPECT_EQ(j["result"], "running");
    EXPECT_EQ(j["frames"], 30);
    EXPECT_EQ(j["chain"], 3);
    EXPECT_EQ(j["score"], 0);
    EXPECT_EQ(j["shots"], 0);
    EXPECT_EQ(j["merges"], 0);

    // An empty starting chain is won as the level sets itself up.
    out = RunBinary(common + (dir / "empty.json").string(), rc);
    EXPECT_EQ(rc, 0);
    j = nlohmann::json::parse(out);
    EXPECT_EQ(j["result"], "won");
    EXPECT_EQ(j["chain"], 0);
}

TEST_F(Program, BinaryRefusesAMissingLevelFileWithASummaryLine) {
    int rc = -1;
    std::string out = RunBinary("--headless --frames 5 --level-file " + (dir / "missing.json").string(), rc);
    EXPECT_EQ(rc, 1);
    auto j = nlohmann::json::parse(out);
    EXPECT_EQ(j["result"], "running");
    EXPECT_EQ(j["frames"], 0);
    out = RunBinary("--frames nope", rc);
    EXPECT_EQ(rc, 2);
}
