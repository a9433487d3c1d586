/*
 * Exercises the debug options through their list of entries, as a menu would, and through their
 * own setters. Both ways reach the same values, which live in the current GameManager's
 * configuration, so the tests write by one way and read by the other. The options are one shared
 * instance that outlasts each test's world.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "game/flow/DebugOptions.h"
#include "game/flow/GameManager.h"

namespace {

namespace fs = std::filesystem;

TEST(DebugOptions, TuningEntriesReadAndWriteTheLiveConfiguration) {
    eng::World world;
    auto& gm = world.CreateObject("gm").AddComponent<GameManager>();
    DebugOptions& options = DebugOptions::Instance();
    std::vector<std::string> names;
    for (const auto& e : options.Entries()) names.push_back(e.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"MergeDistanceRetraction", "QueueSpeed", "ClearSettingsStore"}));

    // Entries are addressed by position from here on; the list of names checked above fixes 0, 1
    // and 2.
    EXPECT_FLOAT_EQ(options.Entries()[1].get(), 0.1f);
    options.Entries()[1].set(0.3f);
    EXPECT_FLOAT_EQ(gm.config.queueSpeed, 0.3f);
    options.SetMergeDistanceRetraction(0.5f);
    EXPECT_FLOAT_EQ(options.Entries()[0].get(), 0.5f);
}

// The change notification names the property that took a new value, once per change.
TEST(DebugOptions, ATuningChangeIsNotifiedByPropertyName) {
    eng::World world;
    DebugOptions& options = DebugOptions::Instance();
    std::vector<std::string> changed;
    // The listener refers to a local vector and the options outlive this test, so it has to be
    // removed before the end.
    bt::ListenerId id =
        options.PropertyChanged.AddListener([&](const std::string& n) { changed.push_back(n); });
    options.Entries()[1].set(0.25f);
    options.SetMergeDistanceRetraction(0.6f);
    options.SetQueueSpeed(0.25f);  // the same value: nothing changed
    options.Entries()[2].invoke();
    EXPECT_EQ(changed, (std::vector<std::string>{"QueueSpeed", "MergeDistanceRetraction"}));
    options.PropertyChanged.RemoveListener(id);
}

TEST(DebugOptions, ClearSettingsStoreWipesEveryKeyOnDiskAtOnce) {
    // The process id keeps test runs going on side by side out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("bt_debugopts_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        eng::World world;
        auto& store = world.System<eng::SettingsStore>();
        store.Open(dir / "settings.json");
        store.SetInt("CompletedLevels", 4);
        store.SetInt("_vibration", 0);
        store.Save();
        DebugOptions::Instance().Entries()[2].invoke();
        EXPECT_FALSE(store.HasKey("CompletedLevels"));
        // Written at once, not at the end of the frame.
        eng::World other;
        // A second store has to read the file itself, so this checks the disk and not the first
        // store's memory.
        auto& reread = other.System<eng::SettingsStore>();
        reread.Open(dir / "settings.json");
        EXPECT_FALSE(reread.HasKey("CompletedLevels"));
        EXPECT_FALSE(reread.HasKey("_vibration"));
    }
    fs::remove_all(dir);
}

}  // namespace
