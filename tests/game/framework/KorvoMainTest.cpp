/*
 * Takes the KorvoMain bootstrap component through its life and checks the logger, analytics and
 * ads facades that depend on it. Adding the component to an object starts the services, and the
 * static facades reach them until the owning world is gone. An analytics event goes from the
 * facade through the manager to its providers in the order they were added, and stops at one that
 * fails. Results are read from captured log lines, a recording provider and a file in the
 * temporary folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/framework/HighScoreEvent.h"
#include "game/framework/JsonLinesAnalyticsProvider.h"
#include "game/framework/KorvoAds.h"
#include "game/framework/KorvoAnalytics.h"
#include "game/framework/KorvoLogger.h"
#include "game/framework/KorvoMain.h"

namespace {

using Korvo::KorvoAds;
using Korvo::KorvoAnalytics;
using Korvo::KorvoLogger;
using Korvo::KorvoMain;
using Korvo::Analytics::AnalyticsManager;
using Korvo::Analytics::AnalyticsProviderInterface;
using Korvo::Analytics::HighScoreEvent;
using Korvo::Analytics::InstantEvent;

constexpr float kFrame = 1.0f / 60;

// Records what it is handed; answers with `succeed`.
class RecordingProvider final : public AnalyticsProviderInterface {
public:
    // The manager takes ownership of a provider, so the names go into a vector owned by the test
    // and can be read without reaching into the manager.
    RecordingProvider(std::vector<std::string>& sent, bool succeed) : _sent(sent), _succeed(succeed) {}
    void Initialise() override { initialised = true; }
    bool SendEvent(const InstantEvent& e) override {
        _sent.push_back(e.EventName());
        return _succeed;
    }
    bool initialised = false;

private:
    std::vector<std::string>& _sent;
    bool _succeed;
};

class KorvoMainTest : public ::testing::Test {
protected:
    // Declared before the world, so it is constructed first and destroyed last, and also captures
    // lines written while the world is torn down.
    eng::LogCapture log;
    eng::World world;

    KorvoMain& Boot(const char* name = "Korvo") { return world.CreateObject(name).AddComponent<KorvoMain>(); }
};

TEST_F(KorvoMainTest, FirstBootstrapStartsTheThreeServicesAndSurvivesSceneLoads) {
    KorvoMain& main = Boot();
    EXPECT_EQ(KorvoMain::Instance(), &main);
    EXPECT_EQ(main.Owner().SceneId(), eng::kSurvivorScene);
    ASSERT_NE(main.GetLoggerManager(), nullptr);
    ASSERT_NE(main.GetAnalyticsManager(), nullptr);
    ASSERT_NE(main.GetAdsManager(), nullptr);
    EXPECT_TRUE(KorvoLogger::IsInitialised());
    EXPECT_EQ(KorvoAnalytics::Manager(), main.GetAnalyticsManager());
    EXPECT_EQ(KorvoAds::Manager(), main.GetAdsManager());
    EXPECT_EQ(main.GetAnalyticsManager()->ProviderCount(), 0u);
    // This line is written when the ads service starts, so its count tells how often the services
    // were started.
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "Ads: no ad network"), 1);

    // The object was created in scene 0 but has moved to the survivor scene, so unloading scene 0
    // must not take it along. The step gives any pending destruction the chance to happen.
    world.UnloadScene(0);
    world.Step(kFrame);
    EXPECT_EQ(KorvoMain::Instance(), &main);
}

TEST_F(KorvoMainTest, LaterScenesBootstrapDestroysItselfAndCreatesNoServices) {
    KorvoMain& main = Boot();
    AnalyticsManager* analytics = main.GetAnalyticsManager();

    // Makes the second bootstrap belong to another scene, as when a later scene carries its own
    // copy.
    world.SetActiveScene(1);
    eng::SceneObject& later = world.CreateObject("Korvo");
    later.AddComponent<KorvoMain>();
    eng::Ref<eng::SceneObject> laterRef(later);
    // The duplicate still exists here, since its destruction waits for the next step, but it has
    // created no services of its own.
    EXPECT_EQ(later.GetComponent<KorvoMain>()->GetAnalyticsManager(), nullptr);
    EXPECT_EQ(KorvoAnalytics::Manager(), analytics);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "Ads: no ad network"), 1);

    world.Step(kFrame);
    EXPECT_FALSE(laterRef);
    EXPECT_EQ(KorvoMain::Instance(), &main);
    // Removing the duplicate must not clear the facades, which still point to the first
    // bootstrap's services.
    EXPECT_EQ(KorvoAnalytics::Manager(), analytics);
    EXPECT_TRUE(KorvoLogger::IsInitialised());
}

TEST_F(KorvoMainTest, LoggerWritesEachLevelToTheEngineLog) {
    Boot();
    // Drops the lines written during start-up, so the counts below cover the logger calls alone.
    log.Clear();
    KorvoLogger::Info("info line");
    KorvoLogger::Warning("warning line");
    KorvoLogger::Error("error line");
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "info line"), 1);
    EXPECT_EQ(log.Count(eng::LogLevel::Warning, "warning line"), 1);
    EXPECT_EQ(log.Count(eng::LogLevel::Error, "error line"), 1);
}

TEST_F(KorvoMainTest, LoggerAssertWritesOnlyAFalseCondition) {
    Boot();
    log.Clear();
    KorvoLogger::Assert(true, "should not appear");
    EXPECT_TRUE(log.Lines().empty());
    KorvoLogger::Assert(false, "broken invariant");
    EXPECT_EQ(log.Count(eng::LogLevel::Error, "broken invariant"), 1);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(KorvoMainTest, AnalyticsWithoutProvidersDoesNothing) {
    Boot();
    log.Clear();
    KorvoAnalytics::SendEvent(HighScoreEvent(5, 9));
    KorvoAnalytics::GetOrCreateOpenEventWithKey("level");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(KorvoMainTest, AFailingProviderEndsTheLoop) {
    KorvoMain& main = Boot();
    std::vector<std::string> first, second, third;
    auto p1 = std::make_unique<RecordingProvider>(first, true);
    // Taken before the move, because p1 is null afterwards. The pointer stays valid as long as the
    // manager keeps the provider.
    RecordingProvider* p1Raw = p1.get();
    main.GetAnalyticsManager()->AddProvider(std::move(p1));
    main.GetAnalyticsManager()->AddProvider(std::make_unique<RecordingProvider>(second, false));
    main.GetAnalyticsManager()->AddProvider(std::make_unique<RecordingProvider>(third, true));
    // A null provider is ignored, so the count stays at 3.
    main.GetAnalyticsManager()->AddProvider(nullptr);
    EXPECT_TRUE(p1Raw->initialised);
    EXPECT_EQ(main.GetAnalyticsManager()->ProviderCount(), 3u);

    // The first provider succeeds, the second records the event but returns false, and the third
    // is therefore never asked. The failure is logged once, with the event's name.
    KorvoAnalytics::SendEvent(HighScoreEvent(1, 2));
    EXPECT_EQ(first, std::vector<std::string>{"high_score"});
    EXPECT_EQ(second, std::vector<std::string>{"high_score"});
    EXPECT_TRUE(third.empty());
    EXPECT_EQ(log.Count(eng::LogLevel::Error, "high_score"), 1);
}

TEST_F(KorvoMainTest, JsonLinesSinkAppendsOneLinePerEvent) {
    // The process id and the test name keep runs at the same time from sharing a folder.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("bt_framework_" + std::to_string(::getpid()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The sink appends, so lines left from an earlier run would break the count of 2. The folder
    // is also missing afterwards, so the provider has to create it.
    std::filesystem::remove_all(dir);
    const auto file = dir / "events.jsonl";

    KorvoMain& main = Boot();
    main.GetAnalyticsManager()->AddProvider(
        std::make_unique<Korvo::Analytics::JsonLinesAnalyticsProvider>(file));
    KorvoAnalytics::SendEvent(HighScoreEvent(5, 9));
    KorvoAnalytics::SendEvent(HighScoreEvent(9, 12));

    // Reads while the provider is still alive in the manager, so the lines must have reached the
    // file by the time SendEvent returned, not when the sink closes.
    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "high_score");
    EXPECT_EQ(lines[0]["params"]["old_score"], 5);
    EXPECT_EQ(lines[1]["params"]["new_score"], 12);
    EXPECT_EQ(lines[0]["params"]["test_float"].get<double>(), 0.1);
    std::filesystem::remove_all(dir);
}

TEST_F(KorvoMainTest, JsonLinesSinkThatCannotOpenItsFileReportsOnceAndFails) {
    const auto blocker =
        std::filesystem::temp_directory_path() / ("bt_framework_blocker_" + std::to_string(::getpid()));
    // Puts a regular file where the sink needs a folder, so opening events.jsonl beneath it must
    // fail. The temporary stream closes at the end of this statement.
    std::ofstream(blocker) << "a file, not a folder";
    Korvo::Analytics::JsonLinesAnalyticsProvider sink(blocker / "events.jsonl");
    // No manager is involved here, so the test makes the Initialise call itself.
    sink.Initialise();
    EXPECT_FALSE(sink.IsOpen());
    EXPECT_FALSE(sink.SendEvent(HighScoreEvent(1, 2)));
    EXPECT_FALSE(sink.SendEvent(HighScoreEvent(1, 2)));
    // One failed start and two failed sends still give a single warning, so a broken sink does not
    // flood the log.
    EXPECT_EQ(log.Count(eng::LogLevel::Warning, "events are not recorded"), 1);
    std::filesystem::remove(blocker);
}

TEST(KorvoAdsFacade, ShowOperationsRunTheCallbackBeforeReturning) {
    // Both operations have the same signature, so one loop covers them through function pointers.
    for (auto show : {&KorvoAds::ShowInterstitial, &KorvoAds::ShowRewardedVideo}) {
        int calls = 0;
        show([&] { ++calls; });
        // Read straight after the call, so a callback put off to a later frame would leave this at
        // 0.
        EXPECT_EQ(calls, 1);
        show(Korvo::Callback{});  // absent: nothing happens
    }
}

TEST(KorvoFacades, LetGoOfTheServicesWhenTheirOwnerIsGone) {
    // Lives outside the inner block, so it can still capture the lines written after the first
    // world is gone.
    eng::LogCapture log;
    {
        // Leaving this block destroys the world together with the bootstrap and its services,
        // after which the static facades must hold no pointer to them.
        eng::World world;
        world.CreateObject("Korvo").AddComponent<KorvoMain>();
        ASSERT_TRUE(KorvoLogger::IsInitialised());
    }
    EXPECT_EQ(KorvoMain::Instance(), nullptr);
    EXPECT_FALSE(KorvoLogger::IsInitialised());
    EXPECT_EQ(KorvoAnalytics::Manager(), nullptr);
    EXPECT_EQ(KorvoAds::Manager(), nullptr);

    // Without start-up: lines still reach the engine's log; events are dropped with a warning.
    KorvoLogger::Error("late line");
    EXPECT_EQ(log.Count(eng::LogLevel::Error, "late line"), 1);
    KorvoAnalytics::SendEvent(HighScoreEvent(1, 2));
    EXPECT_EQ(log.Count(eng::LogLevel::Warning, "high_score"), 1);

    // A later world's bootstrap starts up afresh.
    eng::World world;
    // With the old instance cleared, this bootstrap counts as the first again and does not treat
    // itself as a duplicate.
    KorvoMain& again = world.CreateObject("Korvo").AddComponent<KorvoMain>();
    EXPECT_EQ(KorvoMain::Instance(), &again);
    EXPECT_EQ(KorvoAnalytics::Manager(), again.GetAnalyticsManager());
}

}  // namespace
