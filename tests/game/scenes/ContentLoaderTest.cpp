/*
 * Exercises the content loaders for levels, tracks, configuration and colours, first on small
 * files written into a temporary directory and then on the content the game ships. Levels and
 * tracks are strict: a bad one yields no value and fills an error string, which the tests search
 * for the file name and the field. Configuration and colours are lenient: loading returns a usable
 * value, and problems show up as log lines, counted through a LogCapture that has to exist before
 * the load. The last two tests read the shipped directory, so editing content can fail them
 * without any code change.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "game/gameplay/BubbleQueue.h"
#include "game/scenes/ContentLoader.h"

namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so the directory is created before a test body
// and removed with its contents after it. The process id in the name keeps test processes running
// side by side from deleting each other's files.
struct ContentLoaderTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("bt_content_" + std::to_string(::getpid()));
    ContentLoaderTest() { fs::create_directories(dir); }
    ~ContentLoaderTest() override { fs::remove_all(dir); }
    fs::path Write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a loader opens it. Opening also truncates, so a test may write the same
        // name again and again.
        std::ofstream(p) << text;
        return p;
    }
};

TEST_F(ContentLoaderTest, MalformedLevelNamesTheFileAndTheField) {
    struct Case {
        const char* text;
        const char* field;
    };
    // Each row breaks one thing and pairs it with the text the error must contain. Entries are
    // counted from zero: in ["B_2", 4] the number 4 is reported as entry 1. The last two rows fail
    // before any field is looked at, so they expect a message about the document itself.
    const Case cases[] = {
        {R"({"startingQueue": ["B_2"]})", "\"goalValue\" is missing"},
        {R"({"goalValue": "B_3", "startingQueue": []})", "\"goalValue\" must name a value"},
        {R"({"goalValue": "B_64"})", "\"startingQueue\" is missing"},
        {R"({"goalValue": "B_64", "startingQueue": ["B_2", 4]})", "\"startingQueue\" entry 1"},
        {R"({"goalValue": "B_64", "startingQueue": [], "centeredCannon": "yes"})", "\"centeredCannon\""},
        {R"({"goalValue": "B_64", "startingQueue": [], "allowShotsBelow": 1})", "\"allowShotsBelow\""},
        {R"({"goalValue": "B_64", "startingQueue": [], "track": "../../etc/passwd"})",
         "\"track\" must be a plain"},
        {R"({"goalValue": "B_64", "startingQueue": [], "indy": {"speed": "fast"}})", "\"indy.speed\""},
        {R"({"goalValue": "B_64", "startingQueue": [)", "not valid JSON"},
        {R"([1, 2])", "must hold a JSON object"},
    };
    for (const Case& c : cases) {
        fs::path p = Write("bad.json", c.text);
        std::string error;
        EXPECT_FALSE(content::LoadLevel(p, error)) << c.text;
        EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(content::LoadLevel(dir / "missing.json", error));
    EXPECT_NE(error.find("missing.json"), std::string::npos);
}

// 10,000 bubbles took 93 s of frames to lose, 100,000 took 15 GB.
TEST_F(ContentLoaderTest, AChainAboveTheLimitIsRefusedAndOneAtItLoads) {
    // Builds a queue of n values alternating B_4, B_2, B_4 and so on, with no two equal
    // neighbours. The comma goes before every element but the first, since i is 0 there.
    auto level = [&](int n) {
        std::string q;
        for (int i = 0; i < n; ++i) q += std::string(i ? ", " : "") + (i % 2 ? "\"B_2\"" : "\"B_4\"");
        return Write("long.json", "{\"goalValue\": \"B_64\", \"startingQueue\": [" + q + "]}");
    };
    std::string error;
    auto atLimit = content::LoadLevel(level(BubbleQueue::MAX_CHAIN_LENGTH), error);
    ASSERT_TRUE(atLimit) << error;
    EXPECT_EQ(atLimit->startingQueue.size(), size_t(BubbleQueue::MAX_CHAIN_LENGTH));
    // One above the limit checks the boundary itself, 10000 a chain far beyond it. The expected
    // text includes n, so a message left over from the previous round cannot satisfy it. The 500
    // is spelled out, so a change to MAX_CHAIN_LENGTH needs this text changed too.
    for (int n : {BubbleQueue::MAX_CHAIN_LENGTH + 1, 10000}) {
        EXPECT_FALSE(content::LoadLevel(level(n), error));
        EXPECT_NE(error.find("long.json: field \"startingQueue\" holds " + std::to_string(n) +
                             " bubbles; a chain may hold at most 500"),
                  std::string::npos)
            << error;
    }
}

TEST_F(ContentLoaderTest, AFifoOrADeviceInAContentFilesPlaceIsRefusedNotWaitedOn) {
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here;
    // reading /dev/zero never reaches an end. The loader therefore has to check the file type
    // before it opens or reads, or this test hangs instead of failing.
    ASSERT_EQ(::mkfifo((dir / "level.json").c_str(), 0644), 0);
    std::string error;
    EXPECT_FALSE(content::LoadLevel(dir / "level.json", error));
    EXPECT_NE(error.find("level.json: is not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(content::LoadTrack("/dev/zero", error));
    EXPECT_NE(error.find("/dev/zero: is not a regular file"), std::string::npos) << error;
}

TEST_F(ContentLoaderTest, LevelReadsEveryField) {
    fs::path p = Write("good.json", R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_4", "B_4", "B_8"],
        "centeredCannon": true, "track": "spiral", "tutorial": true, "indy": {"startingPos": 1.5, "speed": 0.25}})");
    std::string error;
    auto level = content::LoadLevel(p, error);
    ASSERT_TRUE(level) << error;
    EXPECT_EQ(level->goalValue, EBubbleType::B_64);
    EXPECT_EQ(level->startingQueue, (std::vector<EBubbleType>{EBubbleType::B_2, EBubbleType::B_4,
                                                              EBubbleType::B_4, EBubbleType::B_8}));
    EXPECT_TRUE(level->centeredCannon);
    EXPECT_TRUE(level->tutorial);
    EXPECT_EQ(level->track, "spiral");
    // An ASSERT, because the next line dereferences the optional; an EXPECT would carry on into an
    // empty one.
    ASSERT_TRUE(level->indy);
    EXPECT_FLOAT_EQ(level->indy->speed, 0.25f);
}

// Shots below the cannon: allowed for the centred cannon unless the file says no, and for the
// bottom cannon only when it says yes.
TEST_F(ContentLoaderTest, ShotsBelowFollowTheCannonModeUnlessTheFileSays) {
    struct Case {
        // Raw JSON spliced in after startingQueue, hence the leading comma in each non-empty row;
        // the closing brace is added when the file is written.
        const char* fields;
        bool allow;
    };
    for (Case c : {Case{"", false}, Case{R"(, "centeredCannon": true)", true},
                   Case{R"(, "centeredCannon": true, "allowShotsBelow": false)", false},
                   Case{R"(, "allowShotsBelow": true)", true}}) {
        SCOPED_TRACE(c.fields);
        fs::path p = Write("l.json",
                           std::string(R"({"goalValue": "B_64", "startingQueue": ["B_2"])") + c.fields + "}");
        std::string error;
        auto level = content::LoadLevel(p, error);
        ASSERT_TRUE(level) << error;
        EXPECT_EQ(level->allowShotsBelow, c.allow);
    }
}

TEST_F(ContentLoaderTest, ConfigKeepsDefaultsForBadFieldsAndLogsThem) {
    eng::LogCapture cap;
    // One file mixes good and bad fields to show that a bad one costs only itself: shotSpeed and
    // the table are taken while queueSpeed stays at 0.1. A maxBounces of 2.5 is refused, not
    // truncated; truncation would give 2, where the default 1 is expected.
    fs::path p = Write("config.json", R"({"shotSpeed": 20, "queueSpeed": "fast", "maxBounces": 2.5,
                                         "matchMultiplierTable": [1, 2, 3, 5]})");
    GameConfigurationSO c = content::LoadConfig(p);
    EXPECT_FLOAT_EQ(c.shotSpeed, 20);
    EXPECT_FLOAT_EQ(c.queueSpeed, 0.1f);
    EXPECT_EQ(c.maxBounces, 1);
    EXPECT_EQ(c.matchMultiplierTable, (std::vector<float>{1, 2, 3, 5}));
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "\"queueSpeed\""), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "\"maxBounces\""), 1);

    // A file that cannot be read is logged as an error, unlike a bad field, which is a warning,
    // and the caller still gets a full configuration.
    GameConfigurationSO fallback = content::LoadConfig(dir / "absent.json");
    EXPECT_GE(fallback.matchMultiplierTable.size(), 2u) << "the game must still be able to score";
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "absent.json"), 1);
}

// Values the loader used to take as they came: a time-scale step that ran the game away, a
// score near the int limit, a shot that slows to a stop.
TEST_F(ContentLoaderTest, TuningOutsideItsRangeIsRefusedNamingFileFieldAndRange) {
    struct Case {
        const char* field;
        const char* value;
        const char* range;
    };
    // Values are pasted into the file as raw JSON. The baseScore of 4294967396 is 2^32 + 100:
    // narrowed to 32 bits it would become 100 and pass as in range, so the range has to be checked
    // before the conversion to int. The table rows show that one bad element refuses the whole
    // table.
    const Case cases[] = {
        {"queueSpeed", "-1", "from 0 to 50"},
        {"shotSpeed", "1e30", "from 0.1 to 200"},
        {"mergeSpeed", "0", "from 0.1 to 100"},
        {"fallbackSpeed", "1e9", "from 0.1 to 100"},
        {"mergeAcceleration", "0.5", "from 1 to 1.5"},
        {"mergeAcceleration", "1e9", "from 1 to 1.5"},
        {"startingDistance", "-3", "from 0 to 100"},
        {"mergeDistanceRetraction", "1e9", "from 0 to 10"},
        {"mergeDuration", "0", "from 0.01 to 5"},
        {"timescaleMergeIncrement", "1e9", "from 0 to 1"},
        {"insertDuration", "-1", "from 0.01 to 5"},
        {"maxBounces", "-1", "from 0 to 20"},
        {"maxBounces", "1000000", "from 0 to 20"},
        {"baseScore", "2147483647", "from 0 to 100000"},
        {"baseScore", "4294967396", "from 0 to 100000"},
        {"goalBallValue", "2147483600", "from 0 to 1000000"},
        {"goalBallValue", "-5", "from 0 to 1000000"},
        {"matchMultiplierTable", "[1, 2, 1e30]", "from 0 to 100"},
        {"matchMultiplierTable", "[1, -2]", "from 0 to 100"},
    };
    const GameConfigurationSO defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        // A new capture per case, so the counts of 1 below refer to this load alone.
        eng::LogCapture cap;
        GameConfigurationSO got =
            content::LoadConfig(Write("config.json", std::string("{\"") + c.field + "\": " + c.value + "}"));
        EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "config.json: field \"" + std::string(c.field) + "\""),
                  1);
        EXPECT_EQ(cap.Count(eng::LogLevel::Warning, c.range), 1);
        // Exact comparison is right even for the floats, because a refused field must keep its
        // default untouched. Checking several fields in every case also shows that refusing one
        // does not disturb the others.
        EXPECT_EQ(got.queueSpeed, defaults.queueSpeed);
        EXPECT_EQ(got.shotSpeed, defaults.shotSpeed);
        EXPECT_EQ(got.mergeAcceleration, defaults.mergeAcceleration);
        EXPECT_EQ(got.timescaleMergeIncrement, defaults.timescaleMergeIncrement);
        EXPECT_EQ(got.maxBounces, defaults.maxBounces);
        EXPECT_EQ(got.baseScore, defaults.baseScore);
        EXPECT_EQ(got.goalBallValue, defaults.goalBallValue);
        EXPECT_EQ(got.matchMultiplierTable, defaults.matchMultiplierTable);
    }
}

TEST_F(ContentLoaderTest, ColoursAreTakenByPositionNotByTheirTypeField) {
    // Four entries, two of them empty to hold positions 1 and 2. The first says B_2048 but lands
    // at index 0, and its three components get an alpha of 1. Index 11 lies past the end of the
    // list, so it keeps the built-in colour, and the short list is warned about once.
    fs::path p = Write("colors.json", R"([{"type": "B_2048", "color": [0.1, 0.2, 0.3]}, {}, {}, 
        {"type": "B_1", "color": [0.5, 0.25, 1.0, 0.5], "saturation": 0.7, "brightness": 1.2}])");
    eng::LogCapture cap;
    auto table = content::LoadColors(p);
    EXPECT_EQ(table[0].color, (eng::Rgba{0.1f, 0.2f, 0.3f, 1.0f}));
    EXPECT_EQ(table[3].color, (eng::Rgba{0.5f, 0.25f, 1.0f, 0.5f}));  // the colour of B_8
    EXPECT_FLOAT_EQ(table[3].saturation, 0.7f);
    EXPECT_EQ(table[11].color, content::DefaultColor(EBubbleType::B_2048).color);
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "holds 4 entries"), 1);
}

// A valid track has 3n + 1 points: a start, then three for each segment. Four points make one
// segment, while three points leave it incomplete. Point numbers in errors count from zero, so the
// "x" is in point 1.
TEST_F(ContentLoaderTest, TrackNeedsWholeSegments) {
    std::string error;
    EXPECT_TRUE(
        content::LoadTrack(Write("t.json", R"({"bezier": [[6, 2], [4, 2], [-2, 2], [-4, 2]]})"), error));
    EXPECT_FALSE(content::LoadTrack(Write("t.json", R"({"bezier": [[6, 2], [4, 2], [-2, 2]]})"), error));
    EXPECT_NE(error.find("three points per segment"), std::string::npos);
    EXPECT_FALSE(
        content::LoadTrack(Write("t.json", R"({"bezier": [[6, 2], [4, "x"], [-2, 2], [1, 1]]})"), error));
    EXPECT_NE(error.find("point 1"), std::string::npos);
    // The point counts are valid here (4, 4 and 7), so the refusal must come from the coordinates.
    // 1e300 fits a double but not a float, and the last track is refused although no coordinate
    // exceeds 999 in size.
    for (const char* big :
         {R"({"bezier": [[6, 2], [1e20, 2], [-2, 2], [1, 1]]})",
          R"({"bezier": [[6, 2], [1e300, 2], [-2, 2], [1, 1]]})",
          R"({"bezier": [[0, 0], [999, 0], [-999, 0], [999, 0], [-999, 0], [999, 0], [0, 0]]})"}) {
        EXPECT_FALSE(content::LoadTrack(Write("t.json", big), error)) << big;
        EXPECT_NE(error.find("t.json: field \"bezier\""), std::string::npos) << error;
    }
}

TEST(ShippedContent, EveryLevelAndTrackLoads) {
    fs::path root = content::ContentDir();
    int levels = 0;
    for (const auto& e : fs::directory_iterator(root / "levels")) {
        std::string error;
        auto level = content::LoadLevel(e.path(), error);
        ASSERT_TRUE(level) << error;
        // Tracks are reached through the levels that name them; a level with an empty track name
        // has no file to look up.
        if (!level->track.empty()) {
            EXPECT_TRUE(content::LoadTrack(root / "tracks" / (level->track + ".json"), error)) << error;
        }
        ++levels;
    }
    // Without this, an empty levels directory would pass, since the loop would check nothing.
    EXPECT_GT(levels, 0);
    // Capturing starts after the levels, so only messages from the configuration and the colours
    // count. The front() below is evaluated only when the expectation fails, which is when there
    // is a line to show.
    eng::LogCapture cap;
    content::LoadConfig(root / "config.json");
    content::LoadColors(root / "colors.json");
    EXPECT_TRUE(cap.Lines().empty()) << cap.Lines().front().message;
}

// The tuning the game plays with: every field of content/config.json is read as the file says
// it, and the file holds no key the game does not know.
TEST(GameConfiguration, ShippedConfigLoadsAsTheFileSays) {
    const fs::path file = content::ContentDir() / "config.json";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    // The file is parsed a second time without the loader, giving an independent reading to
    // compare with. The ASSERT above stops the test first if the file did not open, as parse would
    // throw.
    const nlohmann::json j = nlohmann::json::parse(in);
    eng::LogCapture log;
    const GameConfigurationSO c = content::LoadConfig(file);
    EXPECT_TRUE(log.Lines().empty());

    // A new numeric setting has to be added here as well as to the file, or its key is reported as
    // unknown at the end. Double holds both the int and the float members exactly.
    const std::pair<const char*, double> loaded[] = {
        {"queueSpeed", c.queueSpeed},
        {"shotSpeed", c.shotSpeed},
        {"mergeSpeed", c.mergeSpeed},
        {"fallbackSpeed", c.fallbackSpeed},
        {"mergeAcceleration", c.mergeAcceleration},
        {"startingDistance", c.startingDistance},
        {"mergeDistanceRetraction", c.mergeDistanceRetraction},
        {"mergeDuration", c.mergeDuration},
        {"timescaleMergeIncrement", c.timescaleMergeIncrement},
        {"insertDuration", c.insertDuration},
        {"maxBounces", c.maxBounces},
        {"baseScore", c.baseScore},
        {"goalBallValue", c.goalBallValue},
    };
    // Starts with the keys that are not plain numbers in the table above; the loop adds the rest.
    // The multiplier table is compared separately below, while the two form keys are only accepted
    // as known.
    std::set<std::string> known{"matchMultiplierTable", "formBaseUrl", "formId"};
    for (const auto& [key, value] : loaded) {
        known.insert(key);
        // Must stop the test on a missing key, because operator[] on a const json object has
        // undefined behaviour when the key is absent.
        ASSERT_TRUE(j.contains(key)) << key;
        EXPECT_FLOAT_EQ(float(value), j[key].get<float>()) << key;
    }
    EXPECT_EQ(c.matchMultiplierTable, j["matchMultiplierTable"].get<std::vector<float>>());
    for (const auto& [key, value] : j.items()) EXPECT_TRUE(known.count(key)) << "unknown key " << key;
}

}  // namespace
