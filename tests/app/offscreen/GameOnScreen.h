// Runs the real program on a shared offscreen platform: a level file on a straight track,
// a script of touches by frame, and a look at each presented frame's pixels.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/render/Camera.h"
#include "game/flow/GameEventsManager.h"

namespace bt::test {

namespace fs = std::filesystem;

class GameOnScreen : public ::testing::Test {
public:
    // A quarter of the default screen: the same view, 25 pixels to a world unit.
    static constexpr int kWidth = 270, kHeight = 480;

    static void SetUpTestSuite() {
        eng::SdlPlatformConfig config;
        config.offscreen = true;
        config.width = kWidth;
        config.height = kHeight;
        platform = eng::SdlPlatform::Create(config, openError);
    }
    static void TearDownTestSuite() { platform.reset(); }

    void SetUp() override {
        if (!platform) GTEST_SKIP() << "no offscreen GL context on this machine: " << openError;
        dir = fs::temp_directory_path() /
              ("bt-screen-" + std::to_string(::getpid()) + "-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        platform->SetKeepFramePixels(true);
    }
    void TearDown() override {
        GameEventsManager::SetOutputFile({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Writes a level on a straight track at height `trackY` from x = 6 to x = -4.
    fs::path WriteLevel(const std::string& queue, float trackY, const std::string& goal = "B_2048") {
        std::ofstream(dir / "line.json") << "{\"bezier\": [[6, " << trackY << "], [4, " << trackY
                                         << "], [-2, " << trackY << "], [-4, " << trackY << "]]}";
        std::ofstream(dir / "level.json") << "{\"goalValue\": \"" << goal << "\", \"startingQueue\": ["
                                          << queue << "], \"track\": \"line\"}";
        return dir / "level.json";
    }

    struct Script {
        // Touches pushed before the frame they are applied in.
        std::multimap<uint64_t, std::pair<eng::TouchPhase, eng::Vec2>> touches;
        // Called once frame F is on the screen (FramePixels holds it).
        std::function<void(eng::World&, uint64_t frame)> look;
        void Tap(uint64_t frame, eng::Vec2 p) {
            touches.insert({frame, {eng::TouchPhase::Down, p}});
            touches.insert({frame + 1, {eng::TouchPhase::Up, p}});
        }
    };

    RunSummary Run(const fs::path& levelFile, uint64_t frames, const Script& script) {
        Options o;
        o.offscreen = true;
        o.seed = 3;
        o.dataDir = (dir / "data").string();
        o.levelFile = levelFile.string();
        o.frames = frames;
        o.screenWidth = kWidth;
        o.screenHeight = kHeight;
        RunHooks hooks;
        hooks.presented = [&](eng::World& world, uint64_t frame) {
            if (script.look) script.look(world, frame);
            auto [from, to] = script.touches.equal_range(frame + 1);
            for (auto it = from; it != to; ++it)
                world.System<eng::TouchInput>().Push(0, it->second.first, it->second.second);
        };
        RunSummary s;
        EXPECT_EQ(RunGame(o, *platform, s, hooks), 0);
        return s;
    }

    static const eng::Image& Pixels() { return platform->FramePixels(); }
    static eng::Rgba PixelAtWorld(const eng::Vec3& p) {
        eng::Vec3 s = eng::Camera::Main()->WorldToScreen(p);
        return Pixels().Pixel(int(s.x), int(s.y));
    }
    static float Hue(const eng::Rgba& c) {
        float h, s, v;
        c.ToHsv(h, s, v);
        return h;
    }
    // Degrees between two hues of ToHsv (0 … 1 around the circle).
    static float HueDistance(float a, float b) {
        float d = std::fabs(a - b);
        return std::fmin(d, 1.0f - d) * 360.0f;
    }
    static float ColourDistance(const eng::Rgba& a, const eng::Rgba& b) {
        return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
    }

    static inline std::unique_ptr<eng::SdlPlatform> platform;
    static inline std::string openError;
    fs::path dir;
};

}  // namespace bt::test
