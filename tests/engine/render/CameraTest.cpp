/*
 * Checks how a camera turns viewport fractions, screen pixels and world points into one another,
 * and which camera a world uses. Conversions depend on the camera's transform, on its size in
 * units and on the screen size, which is kept per world. The main camera is chosen by tag and then
 * by creation order among the usable ones. The last test covers the camera that is drawn through,
 * which can differ from the main one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace eng {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

struct CameraTest : ::testing::Test {
    World world;
    // Placed at z = -10 by default, so a depth of 10 ahead of the camera falls on the play plane z
    // = 0.
    Camera& MakeCamera(const char* name, Vec3 pos = {0, 0, -10}) {
        SceneObject& o = world.CreateObject(name);
        o.GetTransform().SetPosition(pos);
        return o.AddComponent<Camera>();
    }
};

TEST_F(CameraTest, DefaultViewShowsTheDesignedWorldRectangle) {
    Camera& cam = MakeCamera("cam");
    EXPECT_FLOAT_EQ(cam.OrthographicSize(), 9.6f);
    EXPECT_EQ(cam.PixelWidth(), 1080);
    EXPECT_EQ(cam.PixelHeight(), 1920);
    // The size is half the view's height, and the width follows from the screen: 9.6 * 1080 / 1920
    // = 5.4.
    EXPECT_FLOAT_EQ(cam.HalfWidth(), 5.4f);
    EXPECT_FLOAT_EQ(cam.HalfHeight(), 9.6f);
}

TEST_F(CameraTest, ConversionsOfTheDefaultCamera) {
    Camera& cam = MakeCamera("cam");
    enum Kind { VpToWorld, WorldToVp, ScreenToWorld, WorldToScreen, ScreenToVp, VpToScreen };
    struct Case {
        Kind kind;
        Vec3 in, out;
        const char* what;
    };
    // In viewport and screen points z is the distance ahead of the camera. A viewport y of 0.1
    // gives (0.1 - 0.5) * 19.2 = -7.68. Fractions outside 0 to 1 carry on past the view without
    // clamping: x = 2 gives 1.5 * 10.8 = 16.2. Pixels count from the bottom left, 1920 / 19.2 =
    // 100 to a unit.
    const Case cases[] = {
        {VpToWorld, {0.5f, 0.1f, 10}, {0, -7.68f, 0}, "the cannon's place: a tenth above the bottom"},
        {VpToWorld, {0.5f, 0.5f, 10}, {0, 0, 0}, "centre of the play plane"},
        {VpToWorld, {0.5f, 1, 10}, {0, 9.6f, 0}, "top centre"},
        {VpToWorld, {0, 0, 10}, {-5.4f, -9.6f, 0}, "bottom left"},
        {VpToWorld, {1, 1, 10}, {5.4f, 9.6f, 0}, "top right"},
        {VpToWorld, {0, 0.5f, 0}, {-5.4f, 0, -10}, "depth 0 is the camera's own plane"},
        {VpToWorld, {2, -1, 3}, {16.2f, -28.8f, -7}, "outside the view"},
        {WorldToVp, {0, 0, 0}, {0.5f, 0.5f, 10}, "origin"},
        {WorldToVp, {5.4f, -9.6f, 5}, {1, 0, 15}, "bottom right, behind the play plane"},
        {ScreenToWorld, {540, 960, 10}, {0, 0, 0}, "centre pixel"},
        {ScreenToWorld, {640, 1060, 10}, {1, 1, 0}, "100 pixels to a unit"},
        {ScreenToWorld, {0, 0, 0}, {-5.4f, -9.6f, -10}, "bottom left pixel at depth 0"},
        {ScreenToWorld, {1080, 1920, 10}, {5.4f, 9.6f, 0}, "top right pixel"},
        {WorldToScreen, {1, 1, 0}, {640, 1060, 10}, "one unit up and right"},
        {WorldToScreen, {-5.4f, 9.6f, 0}, {0, 1920, 10}, "top left corner"},
        {ScreenToVp, {540, 192, 7}, {0.5f, 0.1f, 7}, "pixels to fractions, z kept"},
        {VpToScreen, {0.25f, 0.75f, 1}, {270, 1440, 1}, "fractions to pixels, z kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec3 got;
        switch (c.kind) {
            case VpToWorld:
                got = cam.ViewportToWorld(c.in);
                break;
            case WorldToVp:
                got = cam.WorldToViewport(c.in);
                break;
            case ScreenToWorld:
                got = cam.ScreenToWorld(c.in);
                break;
            case WorldToScreen:
                got = cam.WorldToScreen(c.in);
                break;
            case ScreenToVp:
                got = cam.ScreenToViewport(c.in);
                break;
            case VpToScreen:
                got = cam.ViewportToScreen(c.in);
                break;
        }
        ExpectNear(got, c.out);
    }
}

TEST_F(CameraTest, ConversionsFollowTheCameraItsSizeAndTheScreen) {
    struct Case {
        Vec3 cameraPos;
        float size;
        int w, h;
        Vec3 screen, world;
    };
    // The camera's position shifts the result: pixel (0, 0) seen from (2, 3) is 2 - 5.4 = -3.4 and
    // 3 - 9.6 = -6.6. Doubling the size doubles the half width as well, from 5.4 to 10.8.
    const Case cases[] = {
        {{2, 3, -10}, 9.6f, 1080, 1920, {540, 960, 10}, {2, 3, 0}},
        {{2, 3, -10}, 9.6f, 1080, 1920, {0, 0, 10}, {-3.4f, -6.6f, 0}},
        {{0, 0, -10}, 19.2f, 1080, 1920, {1080, 1920, 10}, {10.8f, 19.2f, 0}},
        // A tall phone: the same height in units, a narrower view.
        {{0, 0, -10}, 9.6f, 1080, 2340, {1080, 2340, 10}, {9.6f * 1080 / 2340, 9.6f, 0}},
        // Landscape.
        {{0, 0, -10}, 5.4f, 1920, 1080, {0, 1080, 10}, {-9.6f, 5.4f, 0}},
        {{0, 0, -20}, 9.6f, 1080, 1920, {540, 960, 20}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // A new world per case, so neither the screen size nor the camera of one case reaches the
        // next.
        World w;
        SceneObject& o = w.CreateObject("cam");
        o.GetTransform().SetPosition(c.cameraPos);
        Camera& cam = o.AddComponent<Camera>();
        cam.SetOrthographicSize(c.size);
        Camera::SetScreenSize(w, c.w, c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        ExpectNear(cam.ScreenToWorld(c.screen), c.world);
        // An error in world units is multiplied by the pixels per unit, 50 to 122 in these cases,
        // so pixels get a wider tolerance.
        ExpectNear(cam.WorldToScreen(c.world), c.screen, 1e-2f);
    }
}

TEST_F(CameraTest, EveryConversionRoundTrips) {
    Camera& cam = MakeCamera("cam", {1.5f, -2, -10});
    cam.GetTransform().SetEulerAngles({0, 0, 30});
    // With the camera off centre and turned by 30 degrees, position and rotation must both be
    // undone. The points include some off the play plane and outside the view.
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{3.2f, -7, 4}, Vec3{-20, 11, -3}}) {
        ExpectNear(cam.ViewportToWorld(cam.WorldToViewport(p)), p);
        ExpectNear(cam.ScreenToWorld(cam.WorldToScreen(p)), p);
        ExpectNear(cam.ScreenToViewport(cam.ViewportToScreen(p)), p);
    }
}

TEST_F(CameraTest, ARotatedCameraTurnsItsView) {
    Camera& cam = MakeCamera("cam");
    cam.GetTransform().SetEulerAngles({0, 0, 90});
    // The screen's right edge now lies along the world's y axis (one way or the other).
    Vec3 right = cam.ViewportToWorld({1, 0.5f, 10});
    EXPECT_NEAR(right.x, 0, 1e-3f);
    // The half width, 5.4, now measures along y; the absolute value accepts either sense of
    // rotation.
    EXPECT_NEAR(std::abs(right.y), 5.4f, 1e-3f);
    EXPECT_NEAR(right.z, 0, 1e-3f);
}

TEST_F(CameraTest, BadSizesAreRefused) {
    Camera& cam = MakeCamera("cam");
    // Must exist before the first bad call, since the warnings are counted through it: four camera
    // sizes and two screen sizes make six.
    LogCapture cap;
    for (float s :
         {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        cam.SetOrthographicSize(s);
    EXPECT_FLOAT_EQ(cam.OrthographicSize(), 9.6f);
    Camera::SetScreenSize(world, 0, 100);
    Camera::SetScreenSize(world, 100, -5);
    // The second call had a usable width of 100, yet it is not taken: a size with one bad side is
    // refused as a whole.
    EXPECT_EQ(cam.PixelWidth(), 1080);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "refused"), 6);
    ExpectNear(cam.ScreenToWorld({540, 960, 10}), {0, 0, 0});
}

TEST_F(CameraTest, ScreenSizeBelongsToItsWorld) {
    Camera::SetScreenSize(world, 720, 1280);
    EXPECT_EQ(MakeCamera("cam").PixelWidth(), 720);
    World other;
    EXPECT_EQ(Camera::ScreenWidth(other), 1080);
    EXPECT_EQ(Camera::ScreenHeight(other), 1920);
}

TEST_F(CameraTest, MainIsTheTaggedCameraElseTheFirstEnabledOne) {
    // With no argument, Main() looks in the current world, and gives null when that has no usable
    // camera.
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& plain = MakeCamera("plain");
    EXPECT_EQ(Camera::Main(), &plain);
    Camera& tagged = MakeCamera("tagged");
    tagged.Owner().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), &tagged);

    tagged.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &plain);
    tagged.SetEnabled(true);
    plain.Owner().SetActive(false);
    EXPECT_EQ(Camera::Main(), &tagged);
    // With the plain camera inactive, this leaves none. The check comes before Step because a
    // destroyed camera must drop out at once, not at the next frame.
    Destroy(tagged.Owner());
    EXPECT_EQ(Camera::Main(), nullptr) << "a camera destroyed this frame is no longer the main one";
    world.Step(1.0f / 60);
    plain.Owner().SetActive(true);
    EXPECT_EQ(Camera::Main(), &plain);

    {
        World other;  // current while it lives
        EXPECT_EQ(Camera::Main(), nullptr) << "another world's camera is not this one's";
        // Naming the world reaches its camera even while another is current. The check after the
        // block shows that the earlier world becomes current again.
        EXPECT_EQ(Camera::Main(world), &plain);
    }
    EXPECT_EQ(Camera::Main(), &plain);
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

TEST(CameraViewing, DrawsThroughTheActiveCameraOfHighestPriority) {
    World world;
    SceneObject& mainObj = world.CreateObject("main");
    mainObj.SetTag("MainCamera");
    Camera& main = mainObj.AddComponent<Camera>();
    SceneObject& shakeObj = world.CreateObject("shake");
    Camera& shake = shakeObj.AddComponent<Camera>();
    // Higher than the main camera's untouched priority, so this one is drawn through although the
    // other has the tag.
    shake.SetDrawPriority(1);
    EXPECT_EQ(Camera::Viewing(world), &shake);
    EXPECT_EQ(Camera::Main(world), &main) << "conversions keep the main camera";
    shakeObj.SetActive(false);
    EXPECT_EQ(Camera::Viewing(world), &main);
}

}  // namespace
}  // namespace eng
