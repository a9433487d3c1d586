#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"
#include "engine/backend/headless/HeadlessPlatform.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiSystem.h"
#include "game/audio/HapticsWrapper.h"
#include "game/flow/GameEventsManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/StaticSceneLoader.h"
#include "game/flow/UserInterfaceManager.h"
#include "game/gameplay/Bubble.h"
#include "game/gameplay/BubbleQueue.h"
#include "game/gameplay/CustomLevel.h"
#include "game/scenes/ContentLoader.h"
#include "game/scenes/LevelScene.h"
#include "game/ui/Popups.h"

namespace fs = std::filesystem;
using Screen = UserInterfaceManager::Screen;

namespace {

constexpr float kDt = 1.0f / 60;
// One bubble on a straight track: a shot at it makes the goal, which wins the level.
constexpr const char* kOneShotLevel = R"({"goalValue": "B_8", "startingQueue": ["B_4"], "track": "line"})";

// One run of the game on a data folder: the program's own start-up (content, builder, the
// loading scene), stepped here so that the test can tap what the screens show.
class Session {
public:
    Session(const fs::path& contentDir, const fs::path& settingsFile) {
        eng::Camera::SetScreenSize(world, 1080, 1920);
        world.System<eng::SettingsStore>().Open(settingsFile);
        content = scenes::LoadGameContent(contentDir);
        EXPECT_TRUE(scenes::InstallSceneBuilder(world, content));
        StaticSceneLoader::ResetAll();
        StaticSceneLoader::LoadScene("Loading");
    }
    ~Session() { StaticSceneLoader::ResetAll(); }

    eng::World world;
    std::shared_ptr<scenes::GameContent> content;
    std::vector<std::string> loadingLines;

    void Step() {
        world.Step(kDt);
        if (eng::Label* s = StaticSceneLoader::status.Get())
            if (!s->Text().empty() && (loadingLines.empty() || loadingLines.back() != s->Text()))
                loadingLines.push_back(s->Text());
    }
    bool StepUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    void Tap(eng::Vec2 at) {
        auto& touch = world.System<eng::TouchInput>();
        touch.PushDown(0, at);
        Step();
        touch.PushUp(0, at);
        Step();
    }

    UserInterfaceManager& Ui() { return *UserInterfaceManager::Instance(); }
    eng::SettingsStore& Settings() { return world.System<eng::SettingsStore>(); }
    int SceneIndex() { return world.System<eng::SceneManager>().ActiveBuildIndex(); }
    Screen ScreenUp() { return UserInterfaceManager::Instance() ? Ui().CurrentScreen() : Screen::None; }

    // Waits for a level's pre-level panel and taps it away; true once the play has started.
    bool BeginLevel() {
        if (!StepUntil([&] { return ScreenUp() == Screen::PreLevel && SceneIndex() >= 1; }, 120))
            return false;
        Step();
        Tap({540, 960});
        return StepUntil([&] { return GameManager::Instance() && GameManager::Instance()->HasStarted(); },
                         60);
    }
    // Fires at the chain's one bubble; true once the win panel's stars have played out.
    bool WinLevel() {
        CustomLevel* level = world.FindComponent<CustomLevel>();
        if (!level || !level->_queue || level->_queue->GetAllBubbles().empty()) return false;
        Bubble* target = level->_queue->GetAllBubbles().front().Get();
        if (!target) return false;
        Tap(eng::Camera::Main()->WorldToScreen(target->GetTransform().Position()).XY());
        return StepUntil([&] { return ScreenUp() == Screen::Win && eng::Time::Scale() == 0.0f; }, 600);
    }
    // Presses the standard button of the panel that is up.
    bool PressPanelButton() {
        world.System<eng::UiSystem>().Layout();
        eng::Button* button = world.FindComponent<eng::Button>();
        if (!button) return false;
        Tap(button->Rect().ScreenPosition());
        return true;
    }
};

class PlayLoop : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("bt-loop-" + std::to_string(::getpid()) + "-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The shipped tuning, colours, sounds and tracks, with three one-shot levels of our own.
        fs::copy(content::ContentDir(), dir / "content", fs::copy_options::recursive);
        fs::remove_all(dir / "content" / "levels");
        fs::create_directories(dir / "content" / "levels");
        fs::create_directories(dir / "data");
        Write(dir / "content" / "tracks" / "line.json", R"({"bezier": [[6, 2], [4, 2], [-2, 2], [-4, 2]]})");
        for (const char* name : {"level01.json", "level02.json", "level03.json"})
            Write(dir / "content" / "levels" / name, kOneShotLevel);
        Write(dir / "content" / "build.json", R"({"scenes": ["Loading", "Level1", "Level2", "Level3"]})");
        GameEventsManager::SetOutputFile({});
        GameEventsManager::ClearWritten();
    }
    void TearDown() override {
        korvo::Popups::ResetStatics();
        korvo::HapticsWrapper::Enable();
        GameEventsManager::SetOutputFile({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
    fs::path SettingsFile() const { return dir / "data" / "settings.json"; }
};

}  // namespace

TEST_F(PlayLoop, LevelsArePlayedSavedAndResumedAfterARestart) {
    eng::Random::Seed(11);
    int randomLevel = 0;
    {
        Session game(dir / "content", SettingsFile());
        // The program starts in "Loading", which shows its progress and then the saved level.
        game.Step();
        EXPECT_EQ(game.world.System<eng::SceneManager>().ActiveSceneName(), "Loading");
        ASSERT_NE(StaticSceneLoader::status.Get(), nullptr);
        EXPECT_EQ(StaticSceneLoader::status->Text(), "Loading... 0%") << "shown from the first frame";
        ASSERT_TRUE(game.BeginLevel());
        EXPECT_EQ(game.SceneIndex(), 1);
        ASSERT_GE(game.loadingLines.size(), 2u);
        EXPECT_EQ(game.loadingLines.front(), "Loading... 0%");
        EXPECT_EQ(game.loadingLines.back(), "Done!");
        EXPECT_EQ(game.Ui().LevelCaption(), "LEVEL 1");

        // Level 1 won, the win panel's button goes on to level 2.
        ASSERT_TRUE(game.WinLevel());
        ASSERT_TRUE(game.PressPanelButton());
        ASSERT_TRUE(game.BeginLevel());
        EXPECT_EQ(game.SceneIndex(), 2);
        EXPECT_EQ(game.Ui().LevelCaption(), "LEVEL 2");
        EXPECT_EQ(game.Settings().GetInt("CompletedLevels"), 1);

        // Level 2 lost: nothing is fired until the chain reaches the black hole. The lose
        // panel's button replays it and the count stays.
        ASSERT_TRUE(game.StepUntil([&] { return game.ScreenUp() == Screen::Lose; }, 3000));
        EXPECT_FLOAT_EQ(eng::Time::Scale(), 0.0f);
        ASSERT_TRUE(game.PressPanelButton());
        ASSERT_TRUE(game.BeginLevel());
        EXPECT_EQ(game.SceneIndex(), 2);
        EXPECT_EQ(game.Ui().LevelCaption(), "LEVEL 2");
        EXPECT_EQ(game.Settings().GetInt("CompletedLevels"), 1);

        ASSERT_TRUE(game.WinLevel());
        ASSERT_TRUE(game.PressPanelButton());
        ASSERT_TRUE(game.BeginLevel());
        EXPECT_EQ(game.SceneIndex(), 3);

        // After the last level the next one is drawn at random, never the one just played.
        ASSERT_TRUE(game.WinLevel());
        ASSERT_TRUE(game.PressPanelButton());
        ASSERT_TRUE(game.BeginLevel());
        randomLevel = game.SceneIndex();
        EXPECT_GE(randomLevel, 1);
        EXPECT_NE(randomLevel, 3);
        EXPECT_EQ(game.Ui().LevelCaption(), "LEVEL 4");
        EXPECT_EQ(game.Settings().GetInt("CompletedLevels"), 3);
        EXPECT_EQ(game.Settings().GetInt("CurrentLevel"), randomLevel);
        game.Step();
    }

    // The file holds the progress, written as the game went.
    {
        std::ifstream in(SettingsFile());
        std::stringstream ss;
        ss << in.rdbuf();
        auto saved = nlohmann::json::parse(ss.str());
        EXPECT_EQ(saved["CompletedLevels"], 3);
        EXPECT_EQ(saved["CurrentLevel"], randomLevel);
    }

    // A new world on the same file comes up at the saved level with the saved count.
    {
        Session game(dir / "content", SettingsFile());
        ASSERT_TRUE(game.StepUntil(
            [&] { return game.ScreenUp() == Screen::PreLevel && game.SceneIndex() >= 1; }, 60));
        EXPECT_EQ(game.SceneIndex(), randomLevel);
        EXPECT_EQ(game.Ui().LevelCaption(), "LEVEL 4");
        EXPECT_EQ(LevelManager::Instance()->GetCompletedLevels(), 3);
    }

    // And so does the program itself.
    const char* before = std::getenv("BT_CONTENT_DIR");
    const std::string restore = before ? before : "";
    setenv("BT_CONTENT_DIR", (dir / "content").c_str(), 1);
    std::string error;
    auto options =
        bt::ParseOptions({"--headless", "--data-dir", (dir / "data").string(), "--frames", "40"}, error);
    ASSERT_TRUE(options) << error;
    eng::HeadlessPlatform platform(1080, 1920);
    bt::RunSummary summary;
    const int rc = bt::RunGame(*options, platform, summary);
    if (before)
        setenv("BT_CONTENT_DIR", restore.c_str(), 1);
    else
        unsetenv("BT_CONTENT_DIR");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(summary.level, randomLevel);
    EXPECT_EQ(summary.result, "running");
    EXPECT_EQ(summary.chain, 1);
}

TEST_F(PlayLoop, DamagedProgressDoesNotStrandThePlayer) {
    Write(SettingsFile(), R"({"CompletedLevels": 7, "CurrentLevel": 42})");
    eng::LogCapture cap;
    Session game(dir / "content", SettingsFile());
    ASSERT_TRUE(game.BeginLevel());
    EXPECT_EQ(game.SceneIndex(), 3);
    EXPECT_EQ(game.Ui().LevelCaption(), "LEVEL 8");
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "names no level scene"), 1);
    game.Step();
    EXPECT_EQ(game.Settings().GetInt("CurrentLevel"), 3);
    EXPECT_EQ(game.Settings().GetInt("CompletedLevels"), 7);
}
