#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/settings/AtomicFile.h"
#include "engine/settings/SettingsStore.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
constexpr float kDt = 1.0f / 60;

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// A folder of its own per test: CTest runs the cases in parallel.
struct SettingsStoreTest : ::testing::Test {
    fs::path dir;
    fs::path file;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("bt_settings_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "settings.json";
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path Bad() const { return dir / "settings.json.bad"; }
};

TEST_F(SettingsStoreTest, WorksInMemoryWithoutAFile) {
    World world;
    auto& s = world.System<SettingsStore>();
    EXPECT_EQ(s.GetInt("CurrentLevel", 1), 1);
    EXPECT_FALSE(s.HasKey("CurrentLevel"));
    s.SetInt("CurrentLevel", 4);
    s.SetInt("CompletedLevels", 3);
    EXPECT_EQ(s.GetInt("CurrentLevel", 1), 4);
    EXPECT_TRUE(s.HasKey("CompletedLevels"));
    s.DeleteKey("CurrentLevel");
    EXPECT_FALSE(s.HasKey("CurrentLevel"));
    EXPECT_EQ(s.GetInt("CurrentLevel"), 0);
    s.DeleteAll();
    EXPECT_FALSE(s.HasKey("CompletedLevels"));
    world.Step(kDt);
    s.Save();
    EXPECT_FALSE(s.IsOpen());
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(SettingsStoreTest, ValuesWrittenAtTheEndOfTheFrameSurviveARestart) {
    {
        LogCapture cap;
        World world;
        auto& s = world.System<SettingsStore>();
        EXPECT_TRUE(s.Open(file)) << "a missing file is a first run";
        EXPECT_EQ(cap.Lines().size(), 0u);
        s.SetInt("CompletedLevels", 7);
        s.SetInt("_audio_settings", -1);
        s.SetInt("big", INT_MAX);
        s.SetInt("small", INT_MIN);
        s.SetInt("ünïcode ключ", 5);
        EXPECT_FALSE(fs::exists(file)) << "nothing is written before the frame ends";
        world.Step(kDt);
        EXPECT_TRUE(fs::exists(file));
        EXPECT_FALSE(s.IsDirty());
    }
    World world;
    auto& s = world.System<SettingsStore>();
    ASSERT_TRUE(s.Open(file));
    EXPECT_EQ(s.GetInt("CompletedLevels"), 7);
    EXPECT_EQ(s.GetInt("_audio_settings"), -1);
    EXPECT_EQ(s.GetInt("big"), INT_MAX);
    EXPECT_EQ(s.GetInt("small"), INT_MIN);
    EXPECT_EQ(s.GetInt("ünïcode ключ"), 5);
    EXPECT_FALSE(fs::exists(AtomicTempPath(file)));
}

TEST_F(SettingsStoreTest, WritesOnlyInFramesThatChangedSomething) {
    World world;
    auto& s = world.System<SettingsStore>();
    s.Open(file);
    s.SetInt("a", 1);
    world.Step(kDt);
    ASSERT_TRUE(fs::exists(file));

    // Remove the file behind the store's back: a write would bring it back.
    fs::remove(file);
    world.Step(kDt);
    s.SetInt("a", 1);  // same value: no change
    s.DeleteKey("missing");
    world.Step(kDt);
    s.Save();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(s.WriteCount(), 1u);

    for (auto change :
         {+[](SettingsStore& st) { st.SetInt("a", 2); }, +[](SettingsStore& st) { st.DeleteKey("a"); },
          +[](SettingsStore& st) { st.SetInt("b", 1), st.DeleteAll(); }}) {
        fs::remove(file);
        change(s);
        world.Step(kDt);
        EXPECT_TRUE(fs::exists(file));
    }
    EXPECT_EQ(s.WriteCount(), 4u);
}

TEST_F(SettingsStoreTest, SaveWritesAtOnce) {
    World world;
    auto& s = world.System<SettingsStore>();
    s.Open(dir / "deeper" / "folder" / "settings.json");
    s.SetInt("CurrentLevel", 3);
    s.Save();
    EXPECT_NE(ReadText(dir / "deeper" / "folder" / "settings.json").find("\"CurrentLevel\": 3"),
              std::string::npos);
}

TEST_F(SettingsStoreTest, ChangeOfTheLastFrameIsSavedWhenTheWorldEnds) {
    {
        World world;
        auto& s = world.System<SettingsStore>();
        s.Open(file);
        s.SetInt("a", 9);
    }
    World world;
    auto& s = world.System<SettingsStore>();
    s.Open(file);
    EXPECT_EQ(s.GetInt("a"), 9);
}

TEST_F(SettingsStoreTest, DamagedFileIsReportedOnceKeptAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"truncated", "{\"CompletedLevels\": 4, \"CurrentLe"},
        {"not JSON", "hello"},
        {"binary", std::string("\x00\xff\xfe{\x01", 5)},
        {"an array", "[1, 2]"},
        {"a bare number", "5"},
        {"a string", "\"CurrentLevel\""},
        {"a fraction", "{\"a\": 1.5}"},
        {"an exponent", "{\"a\": 1e2}"},
        {"a string value", "{\"a\": \"1\"}"},
        {"a boolean value", "{\"a\": true}"},
        {"a null value", "{\"a\": null}"},
        {"a nested object", "{\"a\": {\"b\": 1}}"},
        {"an array value", "{\"a\": [1]}"},
        {"too big for an int", "{\"a\": 2147483648}"},
        {"too small for an int", "{\"a\": -2147483649}"},
        {"trailing text", "{\"a\": 1} x"},
        {"two objects", "{\"a\": 1}{\"b\": 2}"},
        {"deep nesting", std::string(200000, '[')},
        {"too large", "{\"a\": 1" + std::string(5 << 20, ' ') + "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(Bad());
        WriteText(file, c.text);
        LogCapture cap;
        World world;
        auto& s = world.System<SettingsStore>();
        EXPECT_FALSE(s.Open(file));
        EXPECT_EQ(cap.Lines().size(), 1u);
        EXPECT_EQ(cap.Count(LogLevel::Warning, "is damaged"), 1);
        EXPECT_FALSE(s.HasKey("a"));
        EXPECT_FALSE(s.HasKey("CompletedLevels"));
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(ReadText(Bad()), c.text) << "the damaged file is kept as it was";

        // The store is bound to the file and writes a sound one.
        s.SetInt("CurrentLevel", 2);
        world.Step(kDt);
        World again;
        auto& s2 = again.System<SettingsStore>();
        EXPECT_TRUE(s2.Open(file));
        EXPECT_EQ(s2.GetInt("CurrentLevel"), 2);
        EXPECT_EQ(cap.Lines().size(), 1u);
    }
}

TEST_F(SettingsStoreTest, SoundFilesOfEveryShapeAreRead) {
    struct Case {
        const char* text;
        int expected;  // value of "a", or -99 when absent
    };
    const Case cases[] = {
        {"{}", -99},
        {"  \n{ }\n\n", -99},
        {"{\"a\": -0}", 0},
        {"{\"a\": 2147483647}", 2147483647},
        {"{\"a\": -2147483648}", -2147483648},
        {"{\"a\": 1, \"a\": 2}", 2},
        {"{\"b\": 1, \"a\": 3}", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteText(file, c.text);
        LogCapture cap;
        World world;
        auto& s = world.System<SettingsStore>();
        EXPECT_TRUE(s.Open(file));
        EXPECT_EQ(s.GetInt("a", -99), c.expected);
        EXPECT_EQ(cap.Lines().size(), 0u);
        EXPECT_FALSE(fs::exists(Bad()));
    }
}

TEST_F(SettingsStoreTest, UnreadableFileIsKeptAsideLikeADamagedOne) {
    fs::create_directories(file / "inside");  // a folder where the file should be
    LogCapture cap;
    World world;
    auto& s = world.System<SettingsStore>();
    EXPECT_FALSE(s.Open(file));
    EXPECT_EQ(cap.Count(LogLevel::Warning, "unreadable"), 1);
    EXPECT_EQ(cap.Lines().size(), 1u);
    EXPECT_TRUE(fs::is_directory(Bad() / "inside"));
    s.SetInt("a", 1);
    s.Save();
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST_F(SettingsStoreTest, OlderBadCopyMakesWayForTheNewOne) {
    WriteText(Bad(), "old damage");
    WriteText(file, "new damage");
    World world;
    LogCapture cap;
    world.System<SettingsStore>().Open(file);
    EXPECT_EQ(ReadText(Bad()), "new damage");
}

TEST_F(SettingsStoreTest, CrashBeforeTheRenameLeavesTheLastSavedValues) {
    {
        World world;
        auto& s = world.System<SettingsStore>();
        s.Open(file);
        s.SetInt("CompletedLevels", 5);
        s.Save();
    }
    // What a process killed between writing and renaming leaves behind: a newer, maybe
    // unfinished temporary file next to the last complete one.
    WriteText(AtomicTempPath(file), "{\"CompletedLevels\": 6, \"Curr");
    LogCapture cap;
    World world;
    auto& s = world.System<SettingsStore>();
    EXPECT_TRUE(s.Open(file));
    EXPECT_EQ(s.GetInt("CompletedLevels"), 5);
    EXPECT_FALSE(fs::exists(AtomicTempPath(file))) << "the leftover is cleaned up";
    EXPECT_EQ(cap.Lines().size(), 0u);
}

TEST_F(SettingsStoreTest, FailedWriteKeepsTheOldFileWarnsOnceAndRetries) {
    World world;
    auto& s = world.System<SettingsStore>();
    s.Open(file);
    s.SetInt("a", 1);
    world.Step(kDt);
    const std::string saved = ReadText(file);

    // A folder in the temporary file's place makes every write fail before its rename.
    fs::create_directories(AtomicTempPath(file));
    LogCapture cap;
    s.SetInt("a", 2);
    world.Step(kDt);
    world.Step(kDt);
    s.Save();
    EXPECT_EQ(cap.Count(LogLevel::Warning, "cannot save settings"), 1);
    EXPECT_EQ(ReadText(file), saved);
    EXPECT_TRUE(s.IsDirty());
    EXPECT_EQ(s.WriteCount(), 1u);  // the failed ones do not count

    fs::remove(AtomicTempPath(file));
    world.Step(kDt);
    EXPECT_FALSE(s.IsDirty());
    World again;
    auto& s2 = again.System<SettingsStore>();
    s2.Open(file);
    EXPECT_EQ(s2.GetInt("a"), 2);
}

TEST_F(SettingsStoreTest, OpenReplacesTheValuesInMemory) {
    WriteText(file, "{\"a\": 1}");
    World world;
    auto& s = world.System<SettingsStore>();
    s.SetInt("b", 2);
    ASSERT_TRUE(s.Open(file));
    EXPECT_EQ(s.GetInt("a"), 1);
    EXPECT_FALSE(s.HasKey("b"));
    EXPECT_FALSE(s.IsDirty());
}

TEST_F(SettingsStoreTest, KeyThatIsNotUtf8IsRefused) {
    World world;
    auto& s = world.System<SettingsStore>();
    s.Open(file);
    LogCapture cap;
    for (std::string key : {std::string("bad\xff"), std::string("cut\xc3"), std::string("\xed\xa0\x80")}) {
        s.SetInt(key, 1);
        EXPECT_FALSE(s.HasKey(key));
    }
    EXPECT_EQ(cap.Count(LogLevel::Warning, "UTF-8"), 3);
    s.SetInt("", 4);  // an empty key is still a key
    world.Step(kDt);
    World again;
    auto& s2 = again.System<SettingsStore>();
    s2.Open(file);
    EXPECT_EQ(s2.GetInt(""), 4);
}

TEST(SettingsStoreDefaultPath, FollowsTheDataHomeRules) {
    struct Case {
        const char* xdg;  // null: unset
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/me", "/home/me", "/data/me/bubbletrack/settings.json"},
        {nullptr, "/home/me", "/home/me/.local/share/bubbletrack/settings.json"},
        {"", "/home/me", "/home/me/.local/share/bubbletrack/settings.json"},
        {"relative/dir", "/home/me", "/home/me/.local/share/bubbletrack/settings.json"},
    };
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    std::string keepXdg = oldXdg ? oldXdg : "", keepHome = oldHome ? oldHome : "";
    for (const Case& c : cases) {
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(SettingsStore::DefaultPath(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
    }
    if (oldXdg)
        setenv("XDG_DATA_HOME", keepXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    if (oldHome) setenv("HOME", keepHome.c_str(), 1);
}

}  // namespace
}  // namespace eng
