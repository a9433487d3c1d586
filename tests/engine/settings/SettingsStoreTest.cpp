/*
 * Tests a store of named integers that lives in memory and, once opened on a file, writes its
 * changes there as JSON. Changes mark the store dirty; the end of a world step, a call to Save or
 * the end of the world writes them out through a temporary file and a rename. Most tests let one
 * world write and a second one read, so that values are shown to come from disk and not from
 * memory. The others put damaged, unreadable or blocked files in the way and check what is kept,
 * what is logged and what is left untouched.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/settings/AtomicFile.h"
#include "engine/settings/SettingsStore.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
constexpr float kDt = 1.0f / 60;

// Gives the exact bytes, or an empty string when the file cannot be opened.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteText(const fs::path& p, const std::string& text) {
    // Closed when the function returns, so a store opened afterwards sees the full text.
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

    // The first name used for a copy kept aside; when it is taken, later copies get a number at
    // the end.
    fs::path Bad() const { return dir / "settings.json.bad"; }
};

TEST_F(SettingsStoreTest, WorksInMemoryWithoutAFile) {
    World world;
    auto& s = world.System<SettingsStore>();
    // Reading with a default returns it without storing it, so the key is still absent on the next
    // line.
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
    // Neither the end of a frame nor Save may create a file when no path was ever given.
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
        // Both ends of the int range have to come through the text form unchanged.
        s.SetInt("big", INT_MAX);
        s.SetInt("small", INT_MIN);
        s.SetInt("ünïcode ключ", 5);
        EXPECT_FALSE(fs::exists(file)) << "nothing is written before the frame ends";
        world.Step(kDt);
        EXPECT_TRUE(fs::exists(file));
        EXPECT_FALSE(s.IsDirty());
    }
    // A second world, made after the first has ended, so these values can only come from the file.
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

    // The plus signs turn the lambdas into plain function pointers, giving the list the single
    // element type that auto needs.
    for (auto change :
         {+[](SettingsStore& st) { st.SetInt("a", 2); }, +[](SettingsStore& st) { st.DeleteKey("a"); },
          +[](SettingsStore& st) { st.SetInt("b", 1), st.DeleteAll(); }}) {
        fs::remove(file);
        change(s);
        world.Step(kDt);
        EXPECT_TRUE(fs::exists(file));
    }
    // One write from the start plus one for each change. The last change ends with the store as
    // empty as it began, yet still counts.
    EXPECT_EQ(s.WriteCount(), 4u);
}

TEST_F(SettingsStoreTest, SaveWritesAtOnce) {
    World world;
    auto& s = world.System<SettingsStore>();
    // Neither folder exists yet, so saving has to create the whole path.
    s.Open(dir / "deeper" / "folder" / "settings.json");
    s.SetInt("CurrentLevel", 3);
    // No world step takes place, so Save alone must have written the file.
    s.Save();
    EXPECT_NE(ReadText(dir / "deeper" / "folder" / "settings.json").find("\"CurrentLevel\": 3"),
              std::string::npos);
}

TEST_F(SettingsStoreTest, ChangeOfTheLastFrameIsSavedWhenTheWorldEnds) {
    {
        World world;
        auto& s = world.System<SettingsStore>();
        s.Open(file);
        // Neither Save nor a step follows, which leaves the write to the end of the world at the
        // closing brace.
        s.SetInt("a", 9);
    }
    World world;
    auto& s = world.System<SettingsStore>();
    s.Open(file);
    EXPECT_EQ(s.GetInt("a"), 9);
}

TEST_F(SettingsStoreTest, DamagedFileIsReportedOnceKeptAsideAndItsValidKeysKept) {
    struct Case {
        const char* what;
        // A string and not a char pointer, because the binary case contains a zero byte that would
        // cut it short.
        std::string text;
        // The pairs that must still be readable after the damage; other keys have to be absent.
        std::map<std::string, int> kept;
    };
    // Complete pairs with an int value survive whatever comes before or after them, as in the
    // truncated case. A bad value drops its key even if an earlier one was good. 2147483648 is one
    // above the largest int, so it is refused rather than wrapped. The 200000 brackets would
    // exhaust the stack of a parser that recurses without a limit, and a file padded with 5 MiB of
    // spaces is given up whole, including its readable key.
    const Case cases[] = {
        {"empty", "", {}},
        {"truncated", "{\"CompletedLevels\": 4, \"CurrentLe", {{"CompletedLevels", 4}}},
        {"not JSON", "hello", {}},
        {"binary", std::string("\x00\xff\xfe{\x01", 5), {}},
        {"an array", "[1, 2]", {}},
        {"a bare number", "5", {}},
        {"a string", "\"CurrentLevel\"", {}},
        {"a fraction", "{\"CompletedLevels\": 7, \"a\": 4.5}", {{"CompletedLevels", 7}}},
        {"an exponent", "{\"a\": 1e2, \"b\": 2}", {{"b", 2}}},
        {"a string value", "{\"a\": \"1\", \"b\": 3}", {{"b", 3}}},
        {"a boolean value", "{\"a\": true}", {}},
        {"a null value", "{\"b\": 1, \"a\": null}", {{"b", 1}}},
        {"a nested object", "{\"a\": {\"b\": 1}, \"c\": 5}", {{"c", 5}}},
        {"an array value", "{\"a\": [1, [2]], \"c\": 6}", {{"c", 6}}},
        {"too big for an int", "{\"a\": 2147483648, \"CurrentLevel\": 3}", {{"CurrentLevel", 3}}},
        {"too small for an int", "{\"a\": -2147483649}", {}},
        {"a later bad value of a key", "{\"a\": 1, \"a\": 1.5}", {}},
        {"trailing text", "{\"a\": 1} x", {{"a", 1}}},
        {"two objects", "{\"a\": 1}{\"b\": 2}", {{"a", 1}}},
        {"deep nesting", std::string(200000, '['), {}},
        {"deep nesting in a value", "{\"b\": 2, \"a\": " + std::string(200000, '['), {{"b", 2}}},
        {"too large", "{\"a\": 1" + std::string(5 << 20, ' ') + "}", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Otherwise the copy left by the previous case would push this one to a numbered name, and
        // the comparison below would read the wrong file.
        fs::remove(Bad());
        WriteText(file, c.text);
        LogCapture cap;
        World world;
        auto& s = world.System<SettingsStore>();
        EXPECT_FALSE(s.Open(file));
        EXPECT_EQ(cap.Lines().size(), 1u);
        EXPECT_EQ(cap.Count(LogLevel::Warning, "is damaged"), 1);
        for (const char* key : {"a", "b", "c", "CompletedLevels", "CurrentLevel"}) {
            auto it = c.kept.find(key);
            // The default -99 occurs in none of the cases, so getting it back means that the key
            // is absent.
            EXPECT_EQ(s.GetInt(key, -99), it == c.kept.end() ? -99 : it->second) << key;
        }
        // Unlike a file that cannot be read, a damaged one has been put aside, so the store may
        // write in its place.
        EXPECT_FALSE(s.IsReadOnly());
        EXPECT_EQ(ReadText(Bad()), c.text) << "the damaged file is kept as it was";

        // The store is bound to the file and writes a sound one, with the kept keys.
        s.SetInt("CurrentLevel", 2);
        world.Step(kDt);
        // Opened while the first world still exists; that is fine because the step has already
        // written the file.
        World again;
        auto& s2 = again.System<SettingsStore>();
        EXPECT_TRUE(s2.Open(file));
        EXPECT_EQ(s2.GetInt("CurrentLevel"), 2);
        for (const auto& [key, value] : c.kept) {
            // This key was overwritten with 2 above, so the value kept from the damaged file, 3 in
            // one case, no longer applies.
            if (key != "CurrentLevel") {
                EXPECT_EQ(s2.GetInt(key, -99), value) << key;
            }
        }
        // Still the single warning from the first opening: the rewritten file loads silently.
        EXPECT_EQ(cap.Lines().size(), 1u);
    }
}

TEST_F(SettingsStoreTest, SoundFilesOfEveryShapeAreRead) {
    struct Case {
        const char* text;
        int expected;  // value of "a", or -99 when absent
    };
    // Empty objects, loose white space, negative zero and both limits of int are sound. Of two
    // values for one key the later wins, so {"a": 1, "a": 2} gives 2.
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
        // A sound file must not be copied aside.
        EXPECT_FALSE(fs::exists(Bad()));
    }
}

// What cannot be read may still hold the player's progress: it stays where it is and the run
// plays on in memory without writing over it.
TEST_F(SettingsStoreTest, UnreadableFileIsLeftWhereItIsAndNotWrittenOver) {
    struct Case {
        const char* what;
        // Builds the obstacle at the file's path just before the case runs.
        std::function<void()> make;
    };
    // The FIFO matters because opening one for reading normally blocks until a writer appears; the
    // store has to notice it and not hang.
    const Case cases[] = {
        {"a folder in its place", [&] { fs::create_directories(file / "inside"); }},
        {"a FIFO in its place", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }},
        {"no permission to read",
         [&] {
             WriteText(file, "{\"CompletedLevels\": 9}");
             fs::permissions(file, fs::perms::none);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes a whole tree, since the first case leaves a folder with something in it.
        fs::remove_all(file);
        c.make();
        // Root can read the file whatever its permission bits say, so this case would prove
        // nothing there.
        if (std::string(c.what) == "no permission to read" && ::access(file.c_str(), R_OK) == 0)
            continue;  // root
        LogCapture cap;
        {
            // Ends before the checks below, so that the save at the end of the world is covered as
            // well as Step and Save.
            World world;
            auto& s = world.System<SettingsStore>();
            EXPECT_FALSE(s.Open(file));
            EXPECT_TRUE(s.IsReadOnly());
            EXPECT_EQ(cap.Count(LogLevel::Warning, "not saved this run"), 1);
            EXPECT_EQ(cap.Lines().size(), 1u);
            s.SetInt("CompletedLevels", 1);
            EXPECT_EQ(s.GetInt("CompletedLevels"), 1) << "the run plays on in memory";
            world.Step(kDt);
            s.Save();
        }
        EXPECT_FALSE(fs::exists(Bad()));
        // The type is tested first, because reading the FIFO here would block the test.
        EXPECT_FALSE(fs::is_regular_file(file) &&
                     ReadText(file).find("\"CompletedLevels\": 1") != std::string::npos);
        EXPECT_EQ(cap.Lines().size(), 1u);
    }
    fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
}

TEST_F(SettingsStoreTest, KeptAsideCopiesAreNumberedAndNeverOverwritten) {
    WriteText(Bad(), "old damage");
    // With the plain name taken, the two rounds must move on to .2 and then .3 instead of
    // replacing older evidence.
    for (std::string text : {"new damage", "newer damage"}) {
        WriteText(file, text);
        World world;
        LogCapture cap;
        world.System<SettingsStore>().Open(file);
    }
    EXPECT_EQ(ReadText(Bad()), "old damage");
    EXPECT_EQ(ReadText(dir / "settings.json.bad.2"), "new damage");
    EXPECT_EQ(ReadText(dir / "settings.json.bad.3"), "newer damage");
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

// A rename that kept failing was retried, a full write and flush, every frame.
TEST_F(SettingsStoreTest, FailedWriteKeepsTheOldFileWarnsOnceAndRetriesBackingOff) {
    World world;
    auto& s = world.System<SettingsStore>();
    s.Open(file);
    s.SetInt("a", 1);
    world.Step(kDt);
    // The file's bytes after a good save, to be compared once the later writes have failed.
    const std::string saved = ReadText(file);

    // A folder in the temporary file's place makes every write fail before its rename.
    fs::create_directories(AtomicTempPath(file));
    LogCapture cap;
    s.SetInt("a", 2);
    // Trying each frame would give about 600 failures; the limits of 5 and 10 below show that the
    // waits between tries grow.
    for (int i = 0; i < 600; ++i) world.Step(kDt);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "cannot save settings"), 1);
    EXPECT_EQ(ReadText(file), saved);
    EXPECT_TRUE(s.IsDirty());
    EXPECT_GE(s.FailedWrites(), 5) << "it keeps trying";
    EXPECT_LE(s.FailedWrites(), 10) << "but not every frame";

    fs::remove(AtomicTempPath(file));
    // The longest wait is kMaxRetryFrames, so one frame more is sure to include a try. The loop
    // stops as soon as one succeeds.
    for (int i = 0; i < SettingsStore::kMaxRetryFrames + 1 && s.IsDirty(); ++i) world.Step(kDt);
    EXPECT_FALSE(s.IsDirty());
    // A success resets the count, so a later failure starts afresh.
    EXPECT_EQ(s.FailedWrites(), 0);
    World again;
    auto& s2 = again.System<SettingsStore>();
    s2.Open(file);
    EXPECT_EQ(s2.GetInt("a"), 2);

    // Save() does not wait for the back-off.
    fs::create_directories(AtomicTempPath(file));
    s.SetInt("a", 3);
    // Fails and starts a new wait, which the Save below has to ignore once the obstacle is gone.
    world.Step(kDt);
    fs::remove(AtomicTempPath(file));
    s.Save();
    EXPECT_FALSE(s.IsDirty());
}

TEST_F(SettingsStoreTest, OpenReplacesTheValuesInMemory) {
    WriteText(file, "{\"a\": 1}");
    World world;
    auto& s = world.System<SettingsStore>();
    // Set before any file is bound; opening discards it instead of merging it, and the store is
    // clean afterwards.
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
    // A byte that never occurs in UTF-8, a lead byte without its second byte, and an encoded
    // surrogate (U+D800), which UTF-8 forbids although its bytes look well formed.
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
    // XDG_DATA_HOME counts only when it holds an absolute path. Unset, empty or relative, it gives
    // way to .local/share under HOME.
    const Case cases[] = {
        {"/data/me", "/home/me", "/data/me/bubbletrack/settings.json"},
        {nullptr, "/home/me", "/home/me/.local/share/bubbletrack/settings.json"},
        {"", "/home/me", "/home/me/.local/share/bubbletrack/settings.json"},
        {"relative/dir", "/home/me", "/home/me/.local/share/bubbletrack/settings.json"},
    };
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied at once, since the pointers from getenv may no longer be valid after setenv changes
    // the variables.
    std::string keepXdg = oldXdg ? oldXdg : "", keepHome = oldHome ? oldHome : "";
    for (const Case& c : cases) {
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(SettingsStore::DefaultPath(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
    }
    // Looks only at whether the variable was set at all, so that one that was unset becomes unset
    // again and not empty.
    if (oldXdg)
        setenv("XDG_DATA_HOME", keepXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    if (oldHome) setenv("HOME", keepHome.c_str(), 1);
}

}  // namespace
}  // namespace eng
