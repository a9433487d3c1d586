// The level on screens of every common shape, read back from the offscreen renderer: the play
// field (the track where the chain can be, the black hole, the cannon) is inside the screen,
// and the track's cut start never shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Game.h"
#include "app/Options.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiRect.h"
#include "game/flow/UserInterfaceManager.h"
#include "game/gameplay/BubbleQueue.h"
#include "game/gameplay/Cannon.h"
#include "game/gameplay/CustomLevel.h"
#include "game/gameplay/TrackPathHolder.h"
#include "game/scenes/ContentLoader.h"
#include "game/scenes/LevelScene.h"

namespace bt::test {
namespace {

namespace fs = std::filesystem;
using eng::Rgba;
using eng::Vec3;

struct Shape {
    const char* name;
    int width, height;  // a quarter of the device's pixels: the same shape, a quicker frame
};

// 16:9, 16:9, 19.5:9, 19.5:9 (1440x3120), 4:3 tablet, landscape, 21:9.
const Shape kShapes[] = {
    {"Phone720x1280", 180, 320},   {"Phone1080x1920", 270, 480},  {"Tall1080x2340", 270, 585},
    {"Tall1440x3120", 360, 780},   {"Tablet1200x1600", 300, 400}, {"Landscape1920x1080", 480, 270},
    {"Narrow1080x2520", 270, 630},
};

// One level whose track starts at the side and one whose track starts at the top.
const char* kLevels[] = {"level04.json", "level02.json"};

constexpr uint64_t kDismissAt = 3;
constexpr uint64_t kLookAt = 40;

float Distance(const Rgba& a, const Rgba& b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

// How far a pixel is from the mouth's two colours and the blends of them at the edge between.
float FromMouth(const Rgba& c) {
    float best = 1e9f;
    for (int k = 0; k <= 20; ++k) {
        const float t = float(k) / 20;
        best = std::fmin(best, Distance(c, scenes::kTrackMouthRim * (1 - t) + scenes::kTrackMouthInside * t));
    }
    return best;
}

class ScreenShapes : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        const Shape& s = GetParam();
        eng::SdlPlatformConfig config;
        config.offscreen = true;
        config.width = s.width;
        config.height = s.height;
        std::string error;
        platform = eng::SdlPlatform::Create(config, error);
        if (!platform) GTEST_SKIP() << "no offscreen GL context on this machine: " << error;
        platform->SetKeepFramePixels(true);
        dir = fs::temp_directory_path() / ("bt-shapes-" + std::to_string(::getpid()) + "-" + s.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        platform.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Whether a screen point is under the HUD's top bar or goal circle, which may cover the field.
    static bool UnderHud(eng::Vec2 p) {
        UserInterfaceManager* ui = UserInterfaceManager::Instance();
        if (!ui || !ui->_HUD) return false;
        for (const char* name : {"TopBar", "GoalCircle"}) {
            eng::Transform* t = ui->_HUD->GetTransform().Find(name);
            eng::UiRect* rect = t ? t->Owner().GetComponent<eng::UiRect>() : nullptr;
            if (!rect) continue;
            const eng::UiBox b = rect->ScreenBounds();
            if (p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y) return true;
        }
        return false;
    }

    // Checks frame kLookAt of `levelFile`.
    void Look(const fs::path& levelFile) {
        const Shape& s = GetParam();
        Options o;
        o.offscreen = true;
        o.seed = 5;
        o.dataDir = (dir / "data").string();
        o.levelFile = levelFile.string();
        o.frames = kLookAt;
        o.screenWidth = s.width;
        o.screenHeight = s.height;
        bool looked = false;
        RunHooks hooks;
        hooks.presented = [&](eng::World& world, uint64_t frame) {
            // A tap on the pre-level panel: down on one frame, up on the next.
            if (frame == kDismissAt || frame == kDismissAt + 1)
                world.System<eng::TouchInput>().Push(
                    0, frame == kDismissAt ? eng::TouchPhase::Down : eng::TouchPhase::Up,
                    {s.width * 0.5f, s.height * 0.5f});
            if (frame != kLookAt) return;
            looked = true;
            CheckFrame(world);
        };
        RunSummary summary;
        ASSERT_EQ(RunGame(o, *platform, summary, hooks), 0);
        EXPECT_TRUE(looked);
    }

    void CheckFrame(eng::World& world) {
        const eng::Image& img = platform->FramePixels();
        eng::Camera* cam = eng::Camera::Main(world);
        CustomLevel* level = world.FindComponent<CustomLevel>();
        ASSERT_TRUE(cam && level && level->_cannon);
        TrackPathHolder* track = world.FindComponent<TrackPathHolder>();
        ASSERT_TRUE(track);
        const float unit = float(img.height) / (2 * cam->OrthographicSize());  // pixels per world unit
        auto screen = [&](const Vec3& p) { return cam->WorldToScreen(p); };
        auto onScreen = [&](const Vec3& p, float marginUnits) {
            const Vec3 q = screen(p);
            const float m = marginUnits * unit;
            return q.x >= m && q.x <= img.width - m && q.y >= m && q.y <= img.height - m;
        };

        // The field: every point where a chain bubble can stand (from the chain's least
        // distance on, where the tail starts), the black hole and the cannon.
        const float from = level->_queue->minPathDistance;
        for (float d = from; d <= track->Length(); d += 0.25f) {
            const Vec3 p = track->PointAt(d, eng::TrackPath::EndMode::Clamp);
            EXPECT_TRUE(onScreen(p, 0.3f))
                << "track at distance " << d << " (" << p.x << ", " << p.y << ") is off the screen";
        }
        const Vec3 hole = track->PointAt(track->Length(), eng::TrackPath::EndMode::Clamp);
        EXPECT_TRUE(onScreen(hole, 0.5f)) << "the black hole is off the screen";
        EXPECT_TRUE(onScreen(level->_cannon->GetTransform().Position(), 0.6f))
            << "the cannon is off the screen";

        // The track is drawn where the field says: light strip pixels along its side, clear of
        // the chain's bubbles, wherever the HUD does not cover it.
        int seen = 0, light = 0;
        for (float d = from; d <= track->Length() - 1.0f; d += 0.5f) {
            const Vec3 p = track->PointAt(d, eng::TrackPath::EndMode::Clamp);
            const Vec3 q = screen(p);
            if (UnderHud({q.x, q.y})) continue;
            bool nearBubble = false;
            for (const auto& b : level->_queue->GetAllBubbles())
                if (b && (b->GetTransform().Position() - p).Length() < 0.9f) nearBubble = true;
            if (nearBubble) continue;
            ++seen;
            float h, sat, v;
            img.Pixel(int(q.x), int(q.y)).ToHsv(h, sat, v);
            light += v > 0.7f && sat < 0.25f;
        }
        ASSERT_GT(seen, 10);
        EXPECT_GE(light, seen * 9 / 10) << "the track is not drawn where it runs";

        // The start: off the screen by more than the strip's half width, under the HUD, or
        // under the tunnel mouth (every pixel around the cut end shows the mouth's colours).
        const Vec3 start = track->PointAt(0, eng::TrackPath::EndMode::Clamp);
        for (int k = 0; k < 16; ++k) {
            const float a = float(k) * 0.3926991f;
            for (float r : {0.0f, 0.3f, 0.55f}) {
                const Vec3 p = start + Vec3{std::cos(a), std::sin(a), 0} * r;
                const Vec3 q = screen(p);
                if (q.x < 0 || q.y < 0 || q.x >= float(img.width) || q.y >= float(img.height)) continue;
                if (UnderHud({q.x, q.y})) continue;
                const Rgba c = img.Pixel(int(q.x), int(q.y));
                EXPECT_LT(FromMouth(c), 0.2f) << "the track's start shows at (" << p.x << ", " << p.y
                                              << "): pixel (" << c.r << ", " << c.g << ", " << c.b << ")";
            }
        }
    }

    std::unique_ptr<eng::SdlPlatform> platform;
    fs::path dir;
};

TEST_P(ScreenShapes, WholeFieldInsideAndTrackStartHidden) {
    for (const char* file : kLevels) {
        SCOPED_TRACE(file);
        Look(content::ContentDir() / "levels" / file);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& shape) {
                             return std::string(shape.param.name);
                         });

}  // namespace
}  // namespace bt::test
