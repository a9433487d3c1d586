/*
 * Checks that a run written to a recording can be played again with the same outcome. The first
 * tests drive the writer and the reader directly, with a round trip and a table of malformed
 * input. The replay tests then work in pairs: one RunGame with --record, played by the bot or by
 * queued touches, and a second with --replay on a new platform, whose summary must match the first
 * as JSON. The second run is given no seed or frame count, so those have to come from the
 * recording. The last tests cover the built program's refusal of a bad file and the option
 * parser's refusal of both modes at once.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "app/Recording.h"
#include "engine/backend/headless/HeadlessPlatform.h"
#include "engine/core/Log.h"
#include "game/flow/GameEventsManager.h"

namespace fs = std::filesystem;
using Touch = eng::HeadlessPlatform::ScriptedTouch;

namespace {

class Recordings : public bt::test::ProgramFixture {
protected:
    // A wrong return code is reported without ending the test, so the summary comes back either
    // way. The platform belongs to the caller, who can queue touches on it before the run.
    bt::RunSummary Run(const bt::Options& o, eng::HeadlessPlatform& platform, int expectRc = 0) {
        bt::RunSummary s;
        EXPECT_EQ(bt::RunGame(o, platform, s), expectRc);
        return s;
    }
};

TEST_F(Recordings, WrittenRecordingReadsBackWithItsHeaderTouchesAndLength) {
    bt::Recording header;
    header.seed = 77;
    header.screenWidth = 720;
    header.screenHeight = 1280;
    // Level 0 starts at the loading scene, so the saved progress below has to travel in the header
    // too: it decides which level follows.
    header.level = 0;
    header.currentLevel = 4;
    header.completedLevels = 3;
    bt::RecordingWriter w;
    std::string error;
    ASSERT_TRUE(w.Open(dir / "sub" / "rec.jsonl", header, error)) << error;
    // Odd float positions must come back bit for bit.
    w.Add({12, 0, eng::TouchPhase::Down, {100.125f, 0.1f}});
    // Finger -1 must be accepted as an id, and 3.3333333 has no exact binary form, so a writer
    // that rounds its digits would change it.
    w.Add({12, -1, eng::TouchPhase::Move, {3.3333333f, 1919.5f}});
    w.Add({40, 0, eng::TouchPhase::Up, {1e-3f, 7.0f}});
    // The header object never had its frame count set. The length comes from here, not from the
    // last touch, which is at frame 40.
    w.Finish(1234);

    const std::string text = Read(dir / "sub" / "rec.jsonl");
    auto first = nlohmann::json::parse(text.substr(0, text.find('\n')));
    EXPECT_EQ(first["seed"], 77);
    EXPECT_EQ(first["screen"], nlohmann::json::array({720, 1280}));
    EXPECT_EQ(first["level"], 0);
    EXPECT_EQ(first["frames"], 1234);
    // The match stops after x because 100.125 is exact in binary and has one short decimal form.
    // The digits written for 0.1f are not pinned; its value is checked after reading back.
    EXPECT_NE(text.find(R"({"frame":12,"finger":0,"phase":"down","x":100.125,)"), std::string::npos) << text;

    auto r = bt::ReadRecording(dir / "sub" / "rec.jsonl", error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->seed, 77u);
    EXPECT_EQ(r->screenWidth, 720);
    EXPECT_EQ(r->screenHeight, 1280);
    EXPECT_EQ(r->level, 0);
    // A recording names either a level index or a level file, and this one has an index.
    EXPECT_TRUE(r->levelFile.empty());
    EXPECT_EQ(r->currentLevel, 4);
    EXPECT_EQ(r->completedLevels, 3);
    EXPECT_EQ(r->frames, 1234u);
    ASSERT_EQ(r->touches.size(), 3u);
    EXPECT_EQ(r->touches[1].finger, -1);
    EXPECT_EQ(r->touches[1].phase, eng::TouchPhase::Move);
    // EXPECT_EQ compares floats exactly, which is the point here; a near comparison would hide
    // lost digits.
    EXPECT_EQ(r->touches[1].position.x, 3.3333333f);
    EXPECT_EQ(r->touches[0].position.y, 0.1f);
    EXPECT_EQ(r->touches[2].frame, 40u);
}

TEST_F(Recordings, MalformedRecordingsAreRefusedNamingTheFileAndLine) {
    // A valid header and a valid touch at frame 5, joined with broken lines below so that each row
    // has one fault to find.
    const std::string head = R"({"seed":1,"screen":[1080,1920],"level":1})";
    const std::string touch = R"({"frame":5,"finger":0,"phase":"down","x":1,"y":2})";
    struct Case {
        std::string text;
        int line;
        std::string why;
    } cases[] = {
        {"", 1, "no header"},
        {"not json\n", 1, "not JSON"},
        {R"({"seed":1,"screen":[1080],"level":1})", 1, "\"screen\""},
        {R"({"seed":-4,"screen":[1080,1920],"level":1})", 1, "\"seed\""},
        {R"({"seed":1,"screen":[1080,1920]})", 1, "\"level\""},
        {R"({"seed":1,"screen":[1080,1920],"level":1,"levelFile":"a.json"})", 1, "\"level\""},
        {head + "\n" + touch + "\n{\"frame\":6,\"finger\":0,\"phase\":\"tap\",\"x\":1,\"y\":2}\n", 3,
         "\"tap\""},
        {head + "\n" + R"({"frame":6,"finger":0,"phase":"up","x":"left","y":2})", 2, "\"x\""},
        {head + "\n" + R"({"frame":6.5,"finger":0,"phase":"up","x":1,"y":2})", 2, "\"frame\""},
        {head + "\n" + R"({"frame":6,"finger":0,"phase":"up","x":1,"y":1e300})", 2, "\"y\""},
        {head + "\n\n" + R"({"frame":9,"finger":0,"phase":"move","x":1,"y":2})" + "\n" + touch, 4,
         "comes after frame 9"},
        {head + "\n" + R"({"frame":6,"finger":0,"phase":"up","x":1,"y":2)", 2, "not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each row replaces the file, since Write truncates it.
        Write("bad.jsonl", c.text);
        std::string error;
        EXPECT_FALSE(bt::ReadRecording(dir / "bad.jsonl", error));
        EXPECT_NE(error.find((dir / "bad.jsonl").string() + ", line " + std::to_string(c.line) + ":"),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(bt::ReadRecording(dir / "missing.jsonl", error));
    EXPECT_NE(error.find("missing.jsonl"), std::string::npos);
    // A FIFO blocked the reader for good, a device filled the memory.
    ASSERT_EQ(::mkfifo((dir / "fifo.jsonl").c_str(), 0644), 0);
    // Nothing writes to the FIFO, so a blocking open would hang the test instead of failing it.
    // Both paths must be turned down for their kind, before their contents are read.
    for (const std::filesystem::path& odd : {dir / "fifo.jsonl", std::filesystem::path("/dev/zero")}) {
        EXPECT_FALSE(bt::ReadRecording(odd, error));
        EXPECT_NE(error.find(odd.string() + " is not a regular file"), std::string::npos) << error;
    }
}

// The bot plays from the loading scene into the saved level; the replay, with no saved
// progress of its own, shows the same level and ends in the same state on the same frame.
TEST_F(Recordings, ReplayOfABotRunThroughTheLoadingSceneEndsTheSame) {
    // Write does not create folders, so the player's folder has to exist first.
    fs::create_directories(dir / "player");
    Write("player/settings.json", R"({"CurrentLevel": 2, "CompletedLevels": 1})");
    bt::RunSummary recorded;
    {
        bt::Options o = Parse({"--headless", "--autoplay", "--seed", "9", "--frames", "900", "--data-dir",
                               (dir / "player").string(), "--record", (dir / "run.jsonl").string()});
        eng::HeadlessPlatform platform(1080, 1920);
        recorded = Run(o, platform);
    }
    // Without these two checks a bot stuck in the loading scene would record an empty run, and the
    // comparison below would pass without proving much.
    ASSERT_EQ(recorded.level, 2);
    ASSERT_GT(recorded.shots, 0) << "the bot did not play: nothing to replay";
    auto rec = nlohmann::json::parse(Read(dir / "run.jsonl").substr(0, Read(dir / "run.jsonl").find('\n')));
    // The header keeps the scene the run started in, 0, although the summary says level 2. The
    // progress beside it is what leads the replay to the same level.
    EXPECT_EQ(rec["level"], 0);
    EXPECT_EQ(rec["currentLevel"], 2);
    EXPECT_EQ(rec["completedLevels"], 1);
    EXPECT_EQ(rec["frames"], 900);

    // Opened after the recorded run has ended, so the warning count covers the replay alone.
    eng::LogCapture log;
    // The data folder is a different one with no settings in it, so level 2 cannot come from saved
    // progress on disk.
    bt::Options o = Parse(
        {"--headless", "--data-dir", (dir / "other").string(), "--replay", (dir / "run.jsonl").string()});
    eng::HeadlessPlatform platform(1080, 1920);
    bt::RunSummary replayed = Run(o, platform);
    EXPECT_EQ(replayed.ToJson(), recorded.ToJson());
    EXPECT_EQ(log.Count(eng::LogLevel::Warning, "TouchInput"), 0);
    EXPECT_FALSE(fs::exists(dir / "other" / "settings.json")) << "a replay saved progress";
    EXPECT_FALSE(fs::exists(dir / "other" / "events.jsonl")) << "a replay reported game events";
}

// Scripted touches on a level file: the shot merges into the goal and the level is won.
TEST_F(Recordings, ReplayOfAScriptedLevelFileRunWinsTheSameWay) {
    // The track name leads to line.json, which SetUp wrote beside this level file.
    Write("level.json", R"({"goalValue": "B_8", "startingQueue": ["B_4"], "track": "line"})");
    bt::RunSummary recorded;
    {
        bt::Options o =
            Parse({"--headless", "--seed", "5", "--data-dir", (dir / "data").string(), "--level-file",
                   (dir / "level.json").string(), "--record", (dir / "run.jsonl").string()});
        eng::HeadlessPlatform platform(1080, 1920);
        // A tap in the middle of the 1080 by 1920 screen closes the pre-level panel; the shot
        // follows at frame 45.
        platform.Queue({3, 0, Touch::Phase::Down, {540, 960}});
        platform.Queue({4, 0, Touch::Phase::Up, {540, 960}});
        platform.Queue({45, 0, Touch::Phase::Down, {820, 1160}});
        // The finger moves by fractions of a pixel before release, so the replay has to carry such
        // positions through the file.
        platform.Queue({46, 0, Touch::Phase::Move, {821.5f, 1161.25f}});
        platform.Queue({47, 0, Touch::Phase::Up, {821.5f, 1161.25f}});
        recorded = Run(o, platform);
    }
    // The win is asserted first, because two runs that both failed to finish could also have equal
    // summaries.
    ASSERT_EQ(recorded.result, "won");
    bt::Options o = Parse(
        {"--headless", "--replay", (dir / "run.jsonl").string(), "--data-dir", (dir / "data").string()});
    eng::HeadlessPlatform platform(1080, 1920);
    EXPECT_EQ(Run(o, platform).ToJson(), recorded.ToJson());
}

// A bank shot off the right wall into the chain, with taps while it flies and while the chain
// takes it: the wall only turns the shot back, so the cannon stays empty and the taps fire
// nothing. The replay shows the same single shot.
TEST_F(Recordings, ReplayOfABankShotFiresOneShotUntilTheChainHasTakenIt) {
    // Four balls are queued, so a tap that got through would have something to fire.
    Write("level.json",
          R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_8", "B_2", "B_8"], "track": "line"})");
    bt::RunSummary recorded;
    {
        bt::Options o =
            Parse({"--headless", "--seed", "3", "--frames", "110", "--data-dir", (dir / "data").string(),
                   "--level-file", (dir / "level.json").string(), "--record", (dir / "bank.jsonl").string()});
        eng::HeadlessPlatform platform(1080, 1920);
        platform.Queue({3, 0, Touch::Phase::Down, {540, 960}});
        platform.Queue({4, 0, Touch::Phase::Up, {540, 960}});
        // From the cannon at (540, 192) toward the right wall, back onto the chain at y = 2.
        platform.Queue({45, 0, Touch::Phase::Down, {810, 476}});
        platform.Queue({46, 0, Touch::Phase::Up, {810, 476}});
        // Nine taps, down at frames 64, 67 and so on to 88, each released one frame later. The
        // last release is at 89, well within the 110 frames.
        for (uint64_t f = 64; f < 90; f += 3) {
            platform.Queue({f, 0, Touch::Phase::Down, {300, 1500}});
            platform.Queue({f + 1, 0, Touch::Phase::Up, {300, 1500}});
        }
        recorded = Run(o, platform);
    }
    // The recorded run is checked by itself as well, since a fault present in both runs would
    // leave their summaries equal.
    EXPECT_EQ(recorded.shots, 1);
    EXPECT_EQ(recorded.result, "running");
    bt::Options o = Parse(
        {"--headless", "--replay", (dir / "bank.jsonl").string(), "--data-dir", (dir / "data").string()});
    eng::HeadlessPlatform platform(1080, 1920);
    EXPECT_EQ(Run(o, platform).ToJson(), recorded.ToJson());
}

TEST_F(Recordings, BinaryStopsSafelyOnAMalformedReplayAndSaysWhere) {
    Write("bad.jsonl", "{\"seed\":1,\"screen\":[1080,1920],\"level\":1}\n{\"frame\":2,\"finger\":0}\n");
    int exitCode = 0;
    // RunBinary throws standard error away, so the message is collected through a log file.
    const std::string out = RunBinary(
        "--headless --log " + (dir / "log.txt").string() + " --replay " + (dir / "bad.jsonl").string(),
        exitCode);
    // The program has to exit by itself with 1; RunBinary gives -1 if a signal ended it.
    EXPECT_EQ(exitCode, 1);
    auto j = nlohmann::json::parse(out);
    // The summary is still printed as valid JSON, with no frame played.
    EXPECT_EQ(j["frames"], 0);
    EXPECT_EQ(j["result"], "running");
    const std::string log = Read(dir / "log.txt");
    EXPECT_NE(
        log.find("Recording " + (dir / "bad.jsonl").string() + ", line 2: no \"phase\"; nothing is replayed"),
        std::string::npos)
        << log;
}

// Parsing alone must refuse the pair, so neither name needs to be a real file.
TEST(Options, RecordAndReplayTogetherAreRefused) {
    std::string error;
    EXPECT_FALSE(bt::ParseOptions({"--record", "a", "--replay", "b"}, error));
    EXPECT_NE(error.find("--record and --replay"), std::string::npos);
}

}  // namespace
