/*
 * Exercises scene loading by build index or by name, both at the end of a frame and spread over
 * several frames in the background. A request only records what to load; the following world step
 * removes the old scene's objects, runs the builder for the new one and then tells the listeners.
 * The fixture's builder notes each scene it builds, so a test can tell a scene that was never
 * built from one that was built and replaced. Object references that turn null show what an unload
 * destroyed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
constexpr float kDt = 1.0f / 60;

// Builds each scene as one root named after it, with a child, as the game's assembler would.
struct SceneManagerTest : ::testing::Test {
    World world;
    // Taken from world, which therefore has to be declared first; the world owns the manager.
    SceneManager& scenes = world.System<SceneManager>();
    std::vector<std::string> built;

    SceneManagerTest() {
        scenes.SetBuildList({"Loading", "Level1", "Level2", "Level3"});
        // Captures the fixture, whose members outlive each load, and looks the name up in the
        // build list by index.
        scenes.SetBuilder([this](World& w, int index) {
            const std::string& name = scenes.BuildList()[size_t(index)];
            built.push_back(name);
            // Scene 0 gets a root name of its own, so finding "Loader" or "Level" tells which kind
            // of scene is present.
            SceneObject& root = w.CreateObject(index == 0 ? "Loader" : "Level");
            // Has a parent, so it must not show up among the roots, though it has to vanish with
            // them.
            w.CreateObject(name + " child", &root.GetTransform());
            w.CreateObject(name + " decor");
        });
    }

    // Gives the names sorted, so that tests can compare them with a fixed list.
    std::vector<std::string> RootNames() const {
        std::vector<std::string> out;
        for (SceneObject* o : scenes.RootsOfActiveScene()) out.push_back(o->Name());
        // The world lists roots by storage slot, which reuse after an unload reorders.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Needs BT_CONTENT_DIR in the environment and stops at once without it. The list read replaces the
// fixture's four names.
TEST_F(SceneManagerTest, ContentBuildListStartsWithTheLoadingScene) {
    const char* dir = std::getenv("BT_CONTENT_DIR");
    ASSERT_NE(dir, nullptr);
    LogCapture cap;
    ASSERT_TRUE(scenes.LoadBuildList(fs::path(dir) / "build.json"));
    EXPECT_GE(scenes.SceneCount(), 2);
    EXPECT_EQ(scenes.BuildList()[0], "Loading");
    EXPECT_EQ(scenes.BuildIndexOf("Loading"), 0);
    EXPECT_TRUE(cap.Lines().empty());
}

TEST_F(SceneManagerTest, BadBuildListIsReportedAndTheOldOneStays) {
    struct Case {
        const char* what;
        const char* text;  // null: no file at all
        const char* message;
    };
    // From no file at all, through text that does not parse or has the wrong shape, to entries
    // that break a rule for names: not a string, empty, or used twice.
    const Case cases[] = {
        {"missing", nullptr, "cannot read"},
        {"not JSON", "{\"scenes\": [\"Loading\"", "not valid JSON"},
        {"an array", "[\"Loading\"]", "no \"scenes\" array"},
        {"scenes not an array", "{\"scenes\": \"Loading\"}", "no \"scenes\" array"},
        {"empty", "{\"scenes\": []}", "empty"},
        {"a number", "{\"scenes\": [\"Loading\", 3]}", "scene 1 is not a name"},
        {"an empty name", "{\"scenes\": [\"Loading\", \"\"]}", "empty name"},
        {"a name twice", "{\"scenes\": [\"Loading\", \"A\", \"A\"]}", "\"A\" twice"},
    };
    const fs::path file = fs::temp_directory_path() / ("bt_build_" + std::to_string(::getpid()) + ".json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the "missing" case could find a file left by an earlier run.
        fs::remove(file);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the load reads it.
        if (c.text) std::ofstream(file) << c.text;
        LogCapture cap;
        EXPECT_FALSE(scenes.LoadBuildList(file));
        EXPECT_EQ(cap.Count(LogLevel::Error, c.message), 1);
        // Together with the line above: one error and nothing besides it, not a chain of follow-up
        // messages.
        EXPECT_EQ(cap.Lines().size(), 1u);
        // The four names from the fixture's constructor; a half-read list must not replace them.
        EXPECT_EQ(scenes.SceneCount(), 4);
    }
    fs::remove(file);
}

TEST_F(SceneManagerTest, LoadReplacesTheSceneAndSurvivorsStay) {
    SceneObject& survivor = world.CreateObject("Managers");
    survivor.SurviveSceneLoads();
    // A Ref compares equal to null once its object is destroyed, so it can be checked after the
    // load without touching freed memory.
    Ref<SceneObject> before(world.CreateObject("before any load"));
    // Before the first load there is no active scene, shown as index -1 and an empty name.
    EXPECT_EQ(scenes.ActiveBuildIndex(), -1);
    EXPECT_EQ(scenes.ActiveSceneName(), "");

    ASSERT_TRUE(scenes.LoadScene(1));
    EXPECT_TRUE(built.empty()) << "the load waits for the end of the frame";
    world.Step(kDt);
    EXPECT_EQ(built, (std::vector<std::string>{"Level1"}));
    EXPECT_EQ(scenes.ActiveBuildIndex(), 1);
    EXPECT_EQ(scenes.ActiveSceneName(), "Level1");
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Level", "Level1 decor"}));
    // Objects made before any load count as part of the scene being replaced, unless marked to
    // survive.
    EXPECT_EQ(before, nullptr);
    Ref<SceneObject> level1(world.Find("Level"));

    ASSERT_TRUE(scenes.LoadScene("Level3"));
    world.Step(kDt);
    EXPECT_EQ(level1, nullptr);
    EXPECT_EQ(world.Find("Level1 child"), nullptr);
    EXPECT_EQ(scenes.ActiveBuildIndex(), 3);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Level", "Level3 decor"}))
        << "survivors are not roots of the scene";
    EXPECT_EQ(world.Find("Managers"), &survivor);

    // The same scene again is a fresh copy.
    Ref<SceneObject> level3(world.Find("Level"));
    // Loading the active scene is not a no-op: its old objects are destroyed and new ones built.
    scenes.LoadScene(3);
    world.Step(kDt);
    EXPECT_EQ(level3, nullptr);
    EXPECT_NE(world.Find("Level"), nullptr);
}

// Only one request is kept. The first is overwritten, not queued, so Level1 is never built.
TEST_F(SceneManagerTest, LaterRequestOfTheSameFrameWins) {
    scenes.LoadScene(1);
    scenes.LoadScene(2);
    world.Step(kDt);
    EXPECT_EQ(built, (std::vector<std::string>{"Level2"}));
}

TEST_F(SceneManagerTest, ComponentMayLoadASceneFromItsOwnUpdate) {
    struct NextButton : Component {
        int updates = 0;
        void OnUpdate() override {
            ++updates;
            // Runs while the world is updating its components. The load has to wait until that is
            // over, or this object would be destroyed inside its own method.
            GetWorld().System<SceneManager>().LoadScene(2);
        }
    };
    struct Later : Component {
        bool updated = false;
        void OnUpdate() override { updated = true; }
    };
    scenes.LoadScene(1);
    world.Step(kDt);
    // Created after the load, so both objects belong to scene 1 and must go when scene 2 replaces
    // it.
    world.CreateObject("button").AddComponent<NextButton>();
    Later& later = world.CreateObject("later").AddComponent<Later>();
    Ref<Later> laterRef(later);
    world.Step(kDt);
    EXPECT_EQ(scenes.ActiveBuildIndex(), 2);
    EXPECT_EQ(laterRef, nullptr);
    EXPECT_EQ(world.Find("button"), nullptr);
}

// Fixes the order within a load: active index and objects come first and the event last, so a
// listener can already look up what the new scene contains.
TEST_F(SceneManagerTest, LoadedEventFollowsTheNewScenesObjects) {
    std::vector<std::string> heard;
    auto id = scenes.SubscribeLoaded([&](int index, const std::string& name) {
        SceneObject* level = world.Find("Level");
        heard.push_back(std::to_string(index) + " " + name + (level ? " with Level" : " without Level"));
        EXPECT_EQ(scenes.ActiveBuildIndex(), index);
    });
    scenes.LoadScene(2);
    world.Step(kDt);
    EXPECT_EQ(heard, (std::vector<std::string>{"2 Level2 with Level"}));
    scenes.UnsubscribeLoaded(id);
    scenes.LoadScene(1);
    world.Step(kDt);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(SceneManagerTest, ComponentOfTheNewSceneHearsItsOwnLoadBeforeItStarts) {
    struct LevelWatcher : Component {
        std::vector<std::string> log;
        SceneManager::ListenerId id = 0;
        void OnEnabled() override {
            // Subscribes while the builder is still running, early enough to hear the event of the
            // very load that creates it. Passing itself as owner ties the subscription to its
            // life.
            id = GetWorld().System<SceneManager>().SubscribeLoaded(
                [this](int, const std::string& name) { log.push_back("loaded " + name); }, this);
        }
        void OnDisabled() override { GetWorld().System<SceneManager>().UnsubscribeLoaded(id); }
        void OnStarted() override { log.push_back("started"); }
    };
    LevelWatcher* watcher = nullptr;
    // Replaces the fixture's builder, so built stays empty here. The pointer is set anew at each
    // load and must not be used between an unload and the next build.
    scenes.SetBuilder(
        [&](World& w, int) { watcher = &w.CreateObject("Level").AddComponent<LevelWatcher>(); });
    scenes.LoadScene(1);
    world.Step(kDt);
    ASSERT_NE(watcher, nullptr);
    // An extra frame that must add nothing: the log still holds one load and one start.
    world.Step(kDt);
    EXPECT_EQ(watcher->log, (std::vector<std::string>{"loaded Level1", "started"}));
    scenes.LoadScene(2);  // the watcher goes with its scene and unsubscribes on the way
    world.Step(kDt);
    // A new watcher, its own event; and started within the load's frame, before it is drawn.
    EXPECT_EQ(watcher->log, (std::vector<std::string>{"loaded Level2", "started"}));
}

TEST_F(SceneManagerTest, ListenersMayLeaveDuringTheEventAndDeadOwnersAreSkipped) {
    struct Owner : Component {};
    SceneObject& ownerObj = world.CreateObject("owner");
    // The owner has to live through the first load, otherwise its listener would already be
    // skipped at the first event.
    ownerObj.SurviveSceneLoads();
    Owner& owner = ownerObj.AddComponent<Owner>();
    int first = 0, second = 0, owned = 0;
    // Declared ahead of the first listener because that one captures it; it receives its real
    // value below, before any event fires.
    SceneManager::ListenerId b = 0;
    SceneManager::ListenerId a = scenes.SubscribeLoaded([&](int, const std::string&) {
        ++first;
        scenes.UnsubscribeLoaded(a);
        // Removes a listener whose turn has not yet come in the running event; it must not be
        // called any more, so second stays 0.
        scenes.UnsubscribeLoaded(b);
        scenes.LoadScene(3);  // asked inside the event: the next frame's load
    });
    b = scenes.SubscribeLoaded([&](int, const std::string&) { ++second; });
    scenes.SubscribeLoaded([&](int, const std::string&) { ++owned; }, &owner);
    scenes.LoadScene(1);
    world.Step(kDt);
    EXPECT_EQ(scenes.ActiveBuildIndex(), 1);
    // The subscription itself is not removed, only its owner. The event for scene 3 must then pass
    // it over, leaving owned at 1.
    Destroy(ownerObj);
    world.Step(kDt);
    EXPECT_EQ(scenes.ActiveBuildIndex(), 3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(owned, 1);
}

TEST_F(SceneManagerTest, HeldBackgroundLoadStopsAtNineTenthsUntilAllowed) {
    scenes.LoadScene(0);
    world.Step(kDt);
    int loadedEvents = 0;
    scenes.SubscribeLoaded([&](int, const std::string&) { ++loadedEvents; });

    // The false holds the activation back: the scene may get ready but must not appear until the
    // flag is set.
    auto op = scenes.LoadAsync(2, false);
    EXPECT_FLOAT_EQ(op->Progress(), 0);
    std::vector<float> progress;
    for (int i = 0; i < 7; ++i) {
        world.Step(kDt);
        progress.push_back(op->Progress());
    }
    // Readiness climbs to 0.9 over four frames, 0.9 / 4 = 0.225 each, and then waits there.
    const float expected[] = {0.225f, 0.45f, 0.675f, 0.9f, 0.9f, 0.9f, 0.9f};
    for (size_t i = 0; i < progress.size(); ++i)
        EXPECT_NEAR(progress[i], expected[i], 1e-6f) << "frame " << i + 1;
    EXPECT_EQ(progress[3], SceneManager::kHeldProgress) << "exactly, so that a check for 0.9 or more holds";
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(scenes.ActiveBuildIndex(), 0) << "a held scene is not shown";
    // The builder has not run for the held scene; building is part of showing it, not of getting
    // ready.
    EXPECT_EQ(built, (std::vector<std::string>{"Loading"}));
    EXPECT_EQ(loadedEvents, 0);
    EXPECT_NE(world.Find("Loader"), nullptr);

    op->allowSceneActivation = true;
    // One step is enough, since the waiting frames were already spent.
    world.Step(kDt);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(op->Failed());
    EXPECT_FLOAT_EQ(op->Progress(), 1);
    EXPECT_EQ(scenes.ActiveBuildIndex(), 2);
    EXPECT_EQ(world.Find("Loader"), nullptr);
    EXPECT_EQ(loadedEvents, 1);
    EXPECT_EQ(scenes.PendingAsyncLoads(), 0u);
}

TEST_F(SceneManagerTest, AllowedBackgroundLoadShowsAsSoonAsItIsReady) {
    // Two frames instead of four make each worth 0.45. The second reaches 0.9 and, as nothing
    // holds the load, shows the scene in the same step.
    scenes.SetAsyncLoadFrames(2);
    auto op = scenes.LoadAsync(1);
    world.Step(kDt);
    EXPECT_FLOAT_EQ(op->Progress(), 0.45f);
    EXPECT_EQ(scenes.ActiveBuildIndex(), -1);
    world.Step(kDt);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(scenes.ActiveBuildIndex(), 1);
}

TEST_F(SceneManagerTest, HeldLoadThatNobodyHoldsIsDropped) {
    scenes.LoadAsync(1, false);  // the handle is thrown away: it can never be allowed
    auto kept = scenes.LoadAsync(2, false);
    world.Step(kDt);
    EXPECT_EQ(scenes.PendingAsyncLoads(), 1u);
    kept->allowSceneActivation = true;
    // With the step above that makes five, one more than the four frames the load needs.
    for (int i = 0; i < 4; ++i) world.Step(kDt);
    EXPECT_EQ(built, (std::vector<std::string>{"Level2"}));
}

TEST_F(SceneManagerTest, UnknownScenesLoadNothing) {
    scenes.LoadScene(1);
    world.Step(kDt);
    // Forgets the build of Level1, so that anything in the list later comes from a request that
    // should have been refused.
    built.clear();
    LogCapture cap;
    // The build list has four entries, so 4 is the first index past its end.
    EXPECT_FALSE(scenes.LoadScene(4));
    EXPECT_FALSE(scenes.LoadScene(-1));
    EXPECT_FALSE(scenes.LoadScene("Level9"));
    // A refused background load still returns a handle, already done and marked as failed, so code
    // waiting for IsDone does not wait forever.
    auto op = scenes.LoadAsync(17);
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Failed());
    EXPECT_FLOAT_EQ(op->Progress(), 0);
    EXPECT_EQ(op->BuildIndex(), 17);
    // Gives a wrongly queued request the chance to show itself.
    world.Step(kDt);
    world.Step(kDt);
    EXPECT_EQ(cap.Count(LogLevel::Error, "build index 4"), 1);
    EXPECT_EQ(cap.Count(LogLevel::Error, "build index -1"), 1);
    EXPECT_EQ(cap.Count(LogLevel::Error, "\"Level9\""), 1);
    EXPECT_EQ(cap.Count(LogLevel::Error, "build index 17"), 1);
    EXPECT_TRUE(built.empty());
    EXPECT_EQ(scenes.ActiveBuildIndex(), 1);
    EXPECT_NE(world.Find("Level"), nullptr);
}

TEST_F(SceneManagerTest, WithoutABuildListNothingLoads) {
    // A fresh world with a manager of its own, because the fixture's already has a build list.
    World w;
    auto& s = w.System<SceneManager>();
    LogCapture cap;
    EXPECT_FALSE(s.LoadScene(0));
    EXPECT_FALSE(s.LoadScene("Loading"));
    EXPECT_TRUE(s.LoadAsync(0)->Failed());
    w.Step(kDt);
    EXPECT_EQ(s.SceneCount(), 0);
    // One for each refused request: by index, by name and in the background.
    EXPECT_EQ(cap.Count(LogLevel::Error), 3);
}

TEST_F(SceneManagerTest, FailingOrMissingBuilderStillLeavesAScene) {
    LogCapture cap;
    scenes.SetBuilder([](World& w, int) {
        // Created before the exception, so it shows that a failing builder's partial work is kept
        // as the scene. The exception is logged and does not leave Step.
        w.CreateObject("half");
        throw std::runtime_error("level file missing");
    });
    scenes.LoadScene(1);
    world.Step(kDt);
    EXPECT_EQ(cap.Count(LogLevel::Error, "level file missing"), 1);
    EXPECT_EQ(scenes.ActiveBuildIndex(), 1);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"half"}));

    // A load without a builder still unloads the old scene and becomes active; it just has no
    // roots, and "half" is gone.
    scenes.SetBuilder(nullptr);
    scenes.LoadScene(2);
    world.Step(kDt);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "no scene builder"), 1);
    EXPECT_EQ(scenes.ActiveSceneName(), "Level2");
    EXPECT_TRUE(RootNames().empty());
}

}  // namespace
}  // namespace eng
