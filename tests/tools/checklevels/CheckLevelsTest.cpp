/*
 * Tests the level checker from end to end on a temporary content folder that each test fills with
 * its own levels. A test writes levels, may change the chain speed, then either runs the command
 * and reads its exit code and text, or plays one level directly through the bot arena. The files
 * have to be written before the content is loaded, because the arena works from the loaded copy.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "game/scenes/ContentLoader.h"
#include "tools/checklevels/CheckLevels.h"

namespace {

namespace fs = std::filesystem;

// Its queue entries are all below the goal, as the check demands of a level.
const char* kEasyLevel = R"({"goalValue": "B_8", "startingQueue": ["B_2", "B_4", "B_2"], "track": "scurve"})";

// A content folder of its own: the shipped tuning, colours and tracks, and the given levels.
class CheckLevelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("bt-checklevels-" + std::to_string(::getpid()) + "-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted run with the same process id may have left, so that old
        // levels can't leak in.
        fs::remove_all(dir);
        fs::create_directories(dir / "levels");
        const fs::path shipped = content::ContentDir();
        for (const char* f : {"config.json", "colors.json", "texts.json", "effects.json", "sounds.json"})
            if (fs::exists(shipped / f)) fs::copy_file(shipped / f, dir / f);
        fs::copy(shipped / "tracks", dir / "tracks", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir); }

    void Write(const fs::path& file, const std::string& text) { std::ofstream(dir / file) << text; }
    // Writes the levels and a build list that names them: index 0 becomes levels/level01.json and
    // scene "Level1". "Loading" comes first because the checker starts at the second scene.
    void Levels(const std::vector<std::string>& levels) {
        std::string scenes = "\"Loading\"";
        for (size_t i = 0; i < levels.size(); ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "levels/level%02zu.json", i + 1);
            Write(name, levels[i]);
            scenes += ", \"Level" + std::to_string(i + 1) + "\"";
        }
        Write("build.json", "{\"scenes\": [" + scenes + "]}");
    }
    // Replaces the text from the key up to the next comma, so a comma must follow the value in
    // config.json. A speed of 30 is written as 30.000000. Call it before Check or Content, which
    // read the file.
    void SetQueueSpeed(float speed) {
        std::ifstream in(dir / "config.json");
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        const auto at = text.find("\"queueSpeed\"");
        ASSERT_NE(at, std::string::npos);
        const auto end = text.find(',', at);
        text.replace(at, end - at, "\"queueSpeed\": " + std::to_string(speed));
        Write("config.json", text);
    }
    // Three seeds keep the runs short. The extra arguments come last, so a test can give --seeds
    // again and have its own value parsed after this one. Each call replaces the output.
    int Check(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--content", dir.string(), "--seeds", "3"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::ostringstream os;
        int rc = tools::RunCheckLevels(args, os);
        output = os.str();
        return rc;
    }
    std::shared_ptr<scenes::GameContent> Content() {
        eng::LogCapture quiet;
        return scenes::LoadGameContent(dir);
    }

    fs::path dir;
    std::string output;
};

TEST_F(CheckLevelsTest, PassesPlayableLevelsAndPrintsTheirRow) {
    Levels({kEasyLevel});
    EXPECT_EQ(Check({}), 0) << output;
    EXPECT_NE(output.find("Level1"), std::string::npos);
    EXPECT_NE(output.find("100%"), std::string::npos) << output;
    EXPECT_NE(output.find("times real time"), std::string::npos);
    EXPECT_NE(output.find("all levels pass"), std::string::npos);
}

TEST_F(CheckLevelsTest, FailsOnAMalformedFileNamingTheFileAndTheField) {
    struct Case {
        const char* level;
        const char* field;
    };
    // The broken level is written second, so its file is level02.json. The last case is cut off in
    // the middle of the JSON, where no single field can be blamed, so only the file name is
    // expected.
    const Case cases[] = {
        {R"({"goalValue": "B_3", "startingQueue": ["B_2"], "track": "scurve"})", "goalValue"},
        {R"({"goalValue": "B_8", "startingQueue": ["B_2", 7], "track": "scurve"})", "startingQueue"},
        {R"({"goalValue": "B_8", "startingQueue": ["B_2", "B_16"], "track": "scurve"})", "startingQueue"},
        {R"({"goalValue": "B_8", "startingQueue": ["B_2"], "track": "nowhere"})", "track"},
        {R"({"goalValue": "B_8", "startingQueue": )", "level02.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Levels({kEasyLevel, c.level});
        EXPECT_EQ(Check({}), 1);
        EXPECT_NE(output.find("level02.json"), std::string::npos) << output;
        EXPECT_NE(output.find(c.field), std::string::npos) << output;
        EXPECT_NE(output.find("FAILED"), std::string::npos);
    }
}

TEST_F(CheckLevelsTest, FailsOnALevelThatCannotBeWon) {
    SetQueueSpeed(30.0f);
    Levels({kEasyLevel});
    EXPECT_EQ(Check({}), 1);
    EXPECT_NE(output.find("cannot be won"), std::string::npos) << output;
    EXPECT_NE(output.find("0%"), std::string::npos);
}

TEST_F(CheckLevelsTest, FailsOnALevelWonWithoutAShot) {
    // An empty queue is accepted as a well-formed level, so it is played, and fails on how it was
    // won.
    Levels({R"({"goalValue": "B_8", "startingQueue": [], "track": "scurve"})"});
    EXPECT_EQ(Check({}), 1);
    EXPECT_NE(output.find("won without a shot"), std::string::npos) << output;
}

TEST_F(CheckLevelsTest, BotWinsAnEasyLevelOnEverySeedTried) {
    Levels({kEasyLevel});
    // One arena plays all six seeds, so the test also covers starting a run in a world that has
    // just finished another.
    tools::BotArena arena(Content());
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        tools::BotRunOptions o;
        o.seed = seed;
        tools::BotRun run = arena.Play(dir / "levels/level01.json", o);
        EXPECT_TRUE(run.won) << seed;
        EXPECT_GT(run.shots, 0) << seed;
        EXPECT_EQ(run.highest, EBubbleType::B_8) << seed;
        EXPECT_EQ(run.errorLines, 0) << run.firstError;
    }
}

TEST_F(CheckLevelsTest, BotLosesWhenTheChainIsTooFastToStop) {
    // Must come before Content(), which reads config.json into the arena's copy.
    SetQueueSpeed(30.0f);
    Levels({kEasyLevel});
    tools::BotArena arena(Content());
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        tools::BotRunOptions o;
        o.seed = seed;
        tools::BotRun run = arena.Play(dir / "levels/level01.json", o);
        // A run that hits the time limit is neither won nor lost, so this shows that the game
        // really ended.
        EXPECT_TRUE(run.lost) << seed;
        EXPECT_FALSE(run.won) << seed;
    }
}

TEST_F(CheckLevelsTest, GivesTheSameTableEveryTime) {
    Levels({kEasyLevel, R"({"goalValue": "B_32", "startingQueue": ["B_4", "B_2", "B_8", "B_4", "B_16"],
                          "track": "vortex", "centeredCannon": true})"});
    // Runs the whole check again and cuts the output at the timing line, which differs from run to
    // run. The rows and problems before it must match exactly.
    auto table = [&] {
        Check({});
        // All but the line of wall-clock time.
        return output.substr(0, output.find("played "));
    };
    const std::string first = table();
    EXPECT_NE(first.find("Level2"), std::string::npos);
    EXPECT_EQ(table(), first);
}

TEST_F(CheckLevelsTest, PlotWritesAPngOfTheRamp) {
    // The second level is malformed, so the command fails, and its exit code is left unchecked:
    // the chart must be written all the same.
    Levels({kEasyLevel, R"({"goalValue": "B_3"})"});
    const fs::path png = dir / "ramp.png";
    Check({"--plot", png.string()});
    ASSERT_TRUE(fs::exists(png));
    std::ifstream in(png, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    // A PNG file begins with one non-text byte and then the letters "PNG", hence the skip of one.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

TEST_F(CheckLevelsTest, RefusesBadArguments) {
    Levels({kEasyLevel});
    // Exit code 2 stands for bad arguments, apart from 1 for levels that fail.
    EXPECT_EQ(Check({"--seeds", "zero"}), 2);
    EXPECT_EQ(Check({"--frobnicate"}), 2);
    EXPECT_NE(output.find("usage"), std::string::npos);
}

}  // namespace
