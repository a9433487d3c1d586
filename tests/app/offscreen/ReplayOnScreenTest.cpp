#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/render/Texture.h"
#include "engine/render/TextureLibrary.h"

namespace {

namespace fs = std::filesystem;

struct Result {
    int exitCode = -1;
    std::string summary;
};

// The software GL rasterises on several threads, and then a tile of a frame can come out one
// colour step apart from one run to the next (seen about once in 25 record-and-replay pairs;
// never in 150 on one thread). The picture compared must depend only on the game.
Result RunProgram(const std::string& args) {
    const std::string cmd =
        "LP_NUM_THREADS=0 " + std::string(BT_BUBBLETRACK_EXE) + " " + args + " 2>/dev/null";
    Result r;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), int(buf.size()), pipe)) r.summary += buf.data();
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

size_t PixelHash(const fs::path& png) {
    eng::Image img;
    std::string error;
    EXPECT_TRUE(eng::TextureLibrary::ReadImageFile(png, img, error)) << error;
    EXPECT_TRUE(img.Valid());
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(img.pixels.data()), img.pixels.size()));
}

// The bot plays a short level offscreen while its touches are recorded; the replay, without
// the bot, ends with the same summary line and the same picture on its last frame.
TEST(ReplayOnScreen, ReplayEndsWithTheSameSummaryAndFinalFrame) {
    const fs::path dir = fs::temp_directory_path() / ("bt-replay-on-screen-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "line.json") << R"({"bezier": [[6, 2], [4, 2], [-2, 2], [-4, 2]]})";
    std::ofstream(dir / "level.json")
        << R"({"goalValue": "B_16", "startingQueue": ["B_4", "B_2"], "track": "line"})";
    const std::string common = "--offscreen --screen 216x384 --data-dir " + (dir / "data").string() +
                               " --level-file " + (dir / "level.json").string();
    Result recorded = RunProgram(common + " --seed 4 --autoplay --record " + (dir / "run.jsonl").string() +
                                 " --screenshot " + (dir / "recorded.png").string());
    if (recorded.exitCode == 0 && !fs::exists(dir / "recorded.png"))
        GTEST_SKIP() << "the program found no offscreen GL context: " << recorded.summary;
    ASSERT_EQ(recorded.exitCode, 0) << recorded.summary;
    ASSERT_NE(recorded.summary.find("\"shots\":"), std::string::npos) << recorded.summary;
    EXPECT_EQ(recorded.summary.find("\"shots\":0"), std::string::npos)
        << "the bot never shot: " << recorded.summary;

    Result replayed = RunProgram(common + " --replay " + (dir / "run.jsonl").string() + " --screenshot " +
                                 (dir / "replayed.png").string());
    ASSERT_EQ(replayed.exitCode, 0) << replayed.summary;
    EXPECT_EQ(replayed.summary, recorded.summary);
    ASSERT_TRUE(fs::exists(dir / "replayed.png"));
    EXPECT_EQ(PixelHash(dir / "replayed.png"), PixelHash(dir / "recorded.png"));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
