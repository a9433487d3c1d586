// The content read at start: which level scenes can be played, with the file named when not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "game/flow/StaticSceneLoader.h"
#include "game/scenes/ContentLoader.h"
#include "game/scenes/LevelScene.h"

namespace {

namespace fs = std::filesystem;

// A copy of the shipped content to damage.
struct GameContentTest : ::testing::Test {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    fs::path dir = fs::temp_directory_path() / ("bt_gamecontent_" + std::to_string(::getpid()));
    GameContentTest() {
        // A folder left under the same id has to go first: a plain recursive copy fails on files
        // that already exist.
        fs::remove_all(dir);
        fs::copy(content::ContentDir(), dir, fs::copy_options::recursive);
    }
    ~GameContentTest() override {
        // This check is static and outlives the fixture, so one left set would carry over into the
        // next test.
        StaticSceneLoader::isLevelPlayable = {};
        fs::remove_all(dir);
    }
};

TEST_F(GameContentTest, ADamagedLevelFileIsNamedAndItsSceneIsPassedOver) {
    // The JSON stops before its value; the temporary stream closes at the semicolon, so the text
    // is on disk before the load.
    std::ofstream(dir / "levels" / "level02.json") << "{\"goalValue\": ";
    fs::remove(dir / "levels" / "level03.json");
    eng::LogCapture cap;
    auto content = scenes::LoadGameContent(dir);
    // Stops the test here if index 4, read below, would be out of range.
    ASSERT_GT(content->levels.size(), 4u);
    EXPECT_TRUE(content->levels[1]);
    EXPECT_FALSE(content->levels[2]);
    EXPECT_FALSE(content->levels[3]);
    EXPECT_TRUE(content->levels[4]);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "level02.json"), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "level03.json"), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "is skipped"), 2);

    eng::World world;
    ASSERT_TRUE(scenes::InstallSceneBuilder(world, content));
    const int n = world.System<eng::SceneManager>().SceneCount();
    // Scenes 2 and 3 have no level, so the search moves on to 4; scene 1 is playable and is its
    // own answer.
    EXPECT_EQ(StaticSceneLoader::PlayableLevelFrom(2, n), 4);
    EXPECT_EQ(StaticSceneLoader::PlayableLevelFrom(1, n), 1);
}

// Without a single track nothing can be played; every level is reported, none is built empty.
TEST_F(GameContentTest, WithoutTracksNoLevelCanBePlayed) {
    fs::remove_all(dir / "tracks");
    eng::LogCapture cap;
    auto content = scenes::LoadGameContent(dir);
    eng::World world;
    ASSERT_TRUE(scenes::InstallSceneBuilder(world, content));
    const int n = world.System<eng::SceneManager>().SceneCount();
    // One report per level: the scene count includes one scene that is not a level.
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "no usable track"), n - 1);
    EXPECT_EQ(StaticSceneLoader::PlayableLevelFrom(1, n), -1);
}

}  // namespace

namespace {

TEST_F(GameContentTest, ABadTrackIsRefusedByNameAndTheOthersStillLoad) {
    // Counted before the bad files are added, so the test holds however many tracks are shipped.
    const size_t shipped = scenes::LoadGameContent(dir)->tracks.size();
    // 1e20 fits in a float, but its square, 1e40, does not.
    std::ofstream(dir / "tracks" / "huge.json")
        << R"({"bezier": [[0, 0], [1e20, 1e20], [-1e20, 0], [0, 1]]})";
    // These values are moderate, but the lines joining the points add up to 900 + 4 * 1800 + 900 =
    // 9000 units.
    std::ofstream(dir / "tracks" / "long.json")
        << R"({"bezier": [[0, 0], [900, 0], [-900, 0], [900, 0], [-900, 0], [900, 0], [0, 0]]})";
    eng::LogCapture cap;
    auto content = scenes::LoadGameContent(dir);
    EXPECT_EQ(content->tracks.size(), shipped);
    EXPECT_EQ(content->trackTemplates.size(), shipped);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "huge.json: field \"bezier\""), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "long.json: field \"bezier\""), 1);
}

}  // namespace
