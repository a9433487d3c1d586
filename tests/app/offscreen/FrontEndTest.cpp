/*
 * Runs the display front end offscreen through SDL and checks what the headless runs do not reach:
 * window focus, keyboard, screenshots, sound output and the debug panel. Most tests set options,
 * hang lambdas on RunHooks and call RunWithDisplay, which owns the world; the hooks act or take
 * samples at chosen frames, and the checks follow once the run is over. SDL events pushed from a
 * hook wait in SDL's queue, so their effect shows on a later frame. The panel test builds its own
 * platform and world and compares pixels. Where no offscreen GL context can be made, the tests are
 * skipped.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/DebugPanel.h"
#include "app/DisplayRun.h"
#include "app/Game.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/render/Camera.h"
#include "game/flow/DebugOptions.h"
#include "game/flow/GameEventsManager.h"
#include "game/flow/UserInterfaceManager.h"

namespace {

namespace fs = std::filesystem;

// Counts the application-pause hook as every component gets it.
class PauseProbe : public eng::Component {
public:
    // One entry per call, true for a pause and false for a resume, so both the order and the
    // number of calls can be checked.
    std::vector<bool> calls;
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};

// SDL copies the event into its queue, so the local may go out of scope; it takes effect when the
// platform next polls.
void PushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

// Sends a key press with no release, and fills in the key symbol but no scan code.
void PushKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

// The whole front end (RunWithDisplay) offscreen on a small level.
class FrontEnd : public ::testing::Test {
protected:
    fs::path dir;
    bt::Options options;

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("bt-front-" + std::to_string(::getpid()) + "-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "line.json") << R"({"bezier": [[6, 2], [4, 2], [-2, 2], [-4, 2]]})";
        // The goal is far above the single queued B_4, so a level does not end early while a test
        // is counting frames.
        std::ofstream(dir / "level.json")
            << R"({"goalValue": "B_2048", "startingQueue": ["B_4"], "track": "line"})";
        options.offscreen = true;
        options.screenWidth = 216;
        options.screenHeight = 384;
        options.dataDir = (dir / "data").string();
        options.levelFile = (dir / "level.json").string();
        std::string error;
        // A tiny platform made just to learn whether this machine has offscreen GL. It is local to
        // SetUp, so it is gone before the test body creates the real one. Skipping here also skips
        // the test body, while TearDown still runs.
        auto probe = eng::SdlPlatform::Create({.offscreen = true, .width = 16, .height = 16}, error);
        if (!probe) GTEST_SKIP() << "no offscreen GL context on this machine: " << error;
    }
    void TearDown() override {
        // The events file is set globally and would outlive the test, so it is cleared before its
        // folder is removed.
        GameEventsManager::SetOutputFile({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Dismisses the pre-level panel with a tap, as a player does.
    static void TapToStart(eng::World& world, uint64_t frame) {
        // The middle of the 216 by 384 screen. Down and up fall on separate frames, and go
        // straight to TouchInput without passing through SDL.
        if (frame == 2) world.System<eng::TouchInput>().PushDown(0, {108, 192});
        if (frame == 3) world.System<eng::TouchInput>().PushUp(0, {108, 192});
    }
};

TEST_F(FrontEnd, LosingFocusPausesTheGameAndRegainingItGivesTheTimeBack) {
    options.frames = 90;
    PauseProbe* probe = nullptr;
    std::vector<bool> calls;
    // 91 slots let the frame number serve as the index up to 90. The -1 marks a frame that was
    // never sampled, so it cannot pass for paused (0) or playing (1).
    std::vector<float> scales(91, -1);
    std::vector<size_t> pauseCalls(91, 0);
    bt::RunHooks hooks;
    hooks.started = [&](eng::World& world) {
        eng::SceneObject& obj = world.CreateObject("probe");
        // Created before the level is loaded, the probe would otherwise be lost with the scene
        // change and leave a dangling pointer.
        obj.SurviveSceneLoads();
        probe = &obj.AddComponent<PauseProbe>();
    };
    hooks.presenting = [&](eng::World& world, uint64_t frame) {
        TapToStart(world, frame);
        // Samples are taken before the events below are pushed, so slot 60 still shows the game as
        // it was before focus was lost.
        scales[frame] = eng::Time::Scale();
        pauseCalls[frame] = probe->calls.size();
        if (frame == 60) PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        if (frame == 75) PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    };
    // The probe belongs to the run's world, so its calls are copied out while that world still
    // exists.
    hooks.finished = [&](eng::World&) { calls = probe->calls; };
    bt::RunSummary s;
    ASSERT_EQ(bt::RunWithDisplay(options, s, hooks), 0);
    EXPECT_EQ(s.frames, 90u);
    EXPECT_EQ(scales[60], 1.0f) << "the level should be playing";
    // The loss pushed at frame 60 reaches the probe by 61, and the time scale is read at 62; the
    // return pushed at 75 is seen at 76 and 77. The extra frame gives the scale time to follow.
    EXPECT_EQ(scales[62], 0.0f);
    EXPECT_EQ(scales[74], 0.0f);
    EXPECT_EQ(scales[77], 1.0f);
    // Exactly one pause and one resume: a repeated notice would fail here.
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(pauseCalls[61], 1u);
    EXPECT_EQ(pauseCalls[76], 2u);
}

// The game manager's W key, pressed on the keyboard with the debug panel up: the level is won
// and the run ends on the win screen.
TEST_F(FrontEnd, DebugKeysReachTheGameWithThePanelUp) {
    options.debug = true;
    options.frames = 400;
    uint64_t pressedAt = 0;
    UserInterfaceManager::Screen last = UserInterfaceManager::Screen::None;
    bt::RunHooks hooks;
    hooks.presenting = [&](eng::World& world, uint64_t frame) {
        TapToStart(world, frame);
        if (frame == 60) {
            PushKey(SDLK_w);
            pressedAt = frame;
        }
    };
    hooks.finished = [&](eng::World&) {
        // Read before the world goes away. With no manager the value stays None and the check for
        // Win fails.
        if (auto* ui = UserInterfaceManager::Instance()) last = ui->CurrentScreen();
    };
    bt::RunSummary s;
    ASSERT_EQ(bt::RunWithDisplay(options, s, hooks), 0);
    // Shows that the run got as far as the key press, so a failure below is about the key.
    EXPECT_EQ(pressedAt, 60u);
    EXPECT_EQ(last, UserInterfaceManager::Screen::Win);
    // The win screen comes 1.5 s after the key.
    EXPECT_GT(s.frames, 60u + 80u);
    // At 60 frames a second 1.5 s is 90 frames, which puts the end near frame 150, between the
    // bounds of 140 and 170. The limit of 400 is far off, so the win ended the run.
    EXPECT_LT(s.frames, 60u + 110u);
}

TEST_F(FrontEnd, ScreenshotIsTakenAtTheFrameOrAtTheEndWithAWarning) {
    // In a run of 12 frames, 5 is reached, 0 asks for the last frame and gives no warning, and 500
    // never comes, so the picture is taken at the end with a warning.
    struct Case {
        uint64_t at;
        bool warns;
    } cases[] = {{5, false}, {0, false}, {500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        eng::LogCapture log;
        options.frames = 12;
        // A name for each case, so a picture left by an earlier one cannot satisfy the check that
        // the file exists.
        options.screenshot = (dir / ("shot" + std::to_string(c.at) + ".png")).string();
        options.screenshotAt = c.at;
        bt::RunSummary s;
        ASSERT_EQ(bt::RunWithDisplay(options, s), 0);
        EXPECT_TRUE(fs::exists(options.screenshot));
        EXPECT_EQ(log.Count(eng::LogLevel::Info, "Screenshot: " + options.screenshot), 1);
        EXPECT_EQ(log.Count(eng::LogLevel::Warning, "before --at"), c.warns ? 1 : 0);
    }
}

// Nobody hears an offscreen run: its sound stays on the engine's silent backend unless the
// caller configured OpenAL, which then plays it.
TEST_F(FrontEnd, OffscreenSoundGoesThroughOpenALOnlyWhenOpenALIsConfigured) {
    const char* was = std::getenv("ALSOFT_DRIVERS");
    // Copied now, because changing the variable may invalidate the pointer getenv returned. After
    // that the pointer serves just to tell whether it was set.
    const std::string saved = was ? was : "";
    // The cast gives both list entries the type const char*, without which the loop's list would
    // not compile.
    for (const char* drivers : {static_cast<const char*>(nullptr), "null"}) {
        SCOPED_TRACE(drivers ? drivers : "not configured");
        if (drivers)
            ::setenv("ALSOFT_DRIVERS", drivers, 1);
        else
            ::unsetenv("ALSOFT_DRIVERS");
        options.frames = 3;
        bool silent = false;
        bt::RunHooks hooks;
        hooks.started = [&](eng::World& world) {
            // A recorder exists on the silent backend, so a non-null one tells which backend the
            // run chose.
            silent = world.System<eng::AudioSystem>().Recorder() != nullptr;
        };
        bt::RunSummary s;
        ASSERT_EQ(bt::RunWithDisplay(options, s, hooks), 0);
        EXPECT_EQ(silent, drivers == nullptr);
    }
    if (was)
        ::setenv("ALSOFT_DRIVERS", saved.c_str(), 1);
    else
        ::unsetenv("ALSOFT_DRIVERS");
}

// The panel draws over the presented frame, and screenshots and read-backs leave it out.
TEST(DebugPanelOnScreen, DrawsOverTheFrameButNotIntoScreenshots) {
    std::string error;
    auto platform = eng::SdlPlatform::Create({.offscreen = true, .width = 360, .height = 640}, error);
    if (!platform) GTEST_SKIP() << "no offscreen GL context on this machine: " << error;
    eng::World world;
    eng::Camera::SetScreenSize(world, 360, 640);
    eng::SceneObject& cam = world.CreateObject("Main Camera");
    cam.SetTag(eng::Camera::kMainCameraTag);
    cam.GetTransform().SetPosition({0, 0, -10});
    // Nothing but a flat background is drawn, so a pixel that changes between two frames comes
    // from the panel.
    cam.AddComponent<eng::Camera>().SetBackgroundColor({0.2f, 0.4f, 0.6f, 1});
    // Keeps a copy of each frame from before the overlay, which FramePixels returns below.
    platform->SetKeepFramePixels(true);

    struct : eng::PlatformEvents {
        void FingerDown(int, eng::Vec2) override {}
        void FingerMove(int, eng::Vec2) override {}
        void FingerUp(int, eng::Vec2) override {}
        void FocusChanged(bool) override {}
        void Resized(int, int) override {}
    } ignore;
    // One full frame in the order the checks rely on: poll, so pushed keys arrive; step; present,
    // overlay included; then read the framebuffer back.
    auto present = [&] {
        platform->PollEvents(ignore);
        world.Step(1.0f / 60);
        platform->Present(world);
        eng::Image shown;
        platform->Renderer().ReadPixels(shown);  // what the overlay left in the framebuffer
        return shown;
    };
    // Counts pixels whose red, green or blue differ. Alpha is left out, and the loop stops at the
    // end of the shorter image.
    auto differing = [](const eng::Image& a, const eng::Image& b) {
        int n = 0;
        for (size_t i = 0; i + 3 < std::min(a.pixels.size(), b.pixels.size()); i += 4)
            n += a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] ||
                 a.pixels[i + 2] != b.pixels[i + 2];
        return n;
    };
    // Taken before the panel is installed, as the reference for the comparisons that follow.
    const eng::Image bare = present();
    auto panel = bt::DebugPanel::Install(*platform, error);
    ASSERT_TRUE(panel) << error;
    eng::Image withPanel;
    for (int i = 0; i < 3; ++i) withPanel = present();  // ImGui lays a window out over two frames
    EXPECT_GT(differing(bare, withPanel), 2000) << "no panel drawn";
    EXPECT_EQ(differing(bare, platform->FramePixels()), 0)
        << "the frame kept for screenshots shows the panel";
    // Key presses still reach the game through the panel's event hook.
    std::vector<eng::KeyCode> keys;
    platform->SetKeyHandler([&](eng::KeyCode k) { keys.push_back(k); });
    PushKey(SDLK_n);
    present();
    // SDL's lower-case n arrives as the key code 'N', and once.
    EXPECT_EQ(keys, std::vector<eng::KeyCode>{'N'});
    // The handler holds a reference to the local list, so it is removed once the list has been
    // checked.
    platform->SetKeyHandler({});
    // A tuning change, wherever it comes from, reaches the panel through the options' notice.
    {
        eng::LogCapture log;
        DebugOptions::Instance().SetQueueSpeed(0.3f);
        EXPECT_EQ(log.Count(eng::LogLevel::Info, "Debug option QueueSpeed set to 0.300"), 1);
    }
    panel.reset();
    EXPECT_EQ(differing(bare, present()), 0) << "the panel stayed after it was removed";
}

}  // namespace
