// A shared offscreen platform for the renderer's tests (opening one takes a while) and a
// fresh world per test with a main camera at (0, 0, -10), 20 pixels to a world unit.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/SceneLighting.h"

namespace eng::test {

// Opens one GL platform per test suite and gives each test its own world, so tests share the
// platform but no scene objects. A test fills the world, calls Frame() to step and present it,
// then checks colours with PixelAt() and Near(). If the platform can't open, openError carries the
// reason into the skip message.
class Offscreen : public ::testing::Test {
public:
    static constexpr int kWidth = 216, kHeight = 384;
    static constexpr Rgba kBackground{0.1f, 0.2f, 0.3f, 1};

    static void SetUpTestSuite() {
        SdlPlatformConfig config;
        config.offscreen = true;
        config.width = kWidth;
        config.height = kHeight;
        platform = SdlPlatform::Create(config, openError);
    }
    static void TearDownTestSuite() { platform.reset(); }

    void SetUp() override {
        // The skip returns from SetUp and the test body doesn't run, so camera stays null;
        // TearDown still runs and resets an empty pointer.
        if (!platform) GTEST_SKIP() << "no offscreen GL context on this machine: " << openError;
        world = std::make_unique<World>();
        Camera::SetScreenSize(*world, kWidth, kHeight);
        SceneObject& cam = world->CreateObject("Main Camera");
        cam.SetTag(Camera::kMainCameraTag);
        cam.GetTransform().SetPosition({0, 0, -10});
        camera = &cam.AddComponent<Camera>();
        camera->SetBackgroundColor(kBackground);
        world->System<SceneLighting>().SetAmbientColor(Rgba::Black());
        platform->SetKeepFramePixels(true);
    }
    void TearDown() override { world.reset(); }

    // Steps one frame and presents it.
    const Image& Frame() {
        world->Step(1.0f / 60);
        platform->Present(*world);
        return platform->FramePixels();
    }
    // Reads the last presented frame without drawing, so call Frame() after changing the scene.
    // Fractions are dropped: 108.7 reads column 108.
    Rgba PixelAt(const Vec3& worldPoint) const {
        Vec3 s = camera->WorldToScreen(worldPoint);
        return platform->FramePixels().Pixel(int(s.x), int(s.y));
    }

    static inline std::unique_ptr<SdlPlatform> platform;
    static inline std::string openError;
    std::unique_ptr<World> world;
    // Owned by the world; valid only until that world is reset.
    Camera* camera = nullptr;
};

// Colours read back are bytes: compare with a tolerance.
inline ::testing::AssertionResult Near(const Rgba& got, const Rgba& want, float tol = 3.0f / 255) {
    // Alpha is not compared. A channel of 0.1 is 25.5 in bytes, so even an exact colour reads back
    // as 25 or 26.
    if (std::fabs(got.r - want.r) <= tol && std::fabs(got.g - want.g) <= tol &&
        std::fabs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

}  // namespace eng::test
