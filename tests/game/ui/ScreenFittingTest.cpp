/*
 * Checks three components that adapt the view to the shape of the screen. The tests set a screen
 * size on a world, add the component, and read back the scaler, row layout or camera it changes.
 * FixAspectRatio works during world steps, where it combines the sensor's orientation with the
 * screen shape and keeps the row layout enabled for a counted number of updates. The canvas scaler
 * extension and the camera component have done their work as soon as they are added, so whatever
 * they read must be in place before that.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RowLayout.h"
#include "engine/ui/UiRect.h"
#include "game/ui/CanvasScalerExtension.h"
#include "game/ui/DeviceOrientation.h"
#include "game/ui/FixAspectRatio.h"
#include "game/ui/FixCameraAspectRatio.h"

namespace {

using korvo::DeviceOrientation;
using korvo::DeviceSensors;

constexpr float kFrame = 1.0f / 60;

// Builds a canvas with a scaler and a row layout beneath it, the two objects that the component
// under test writes to.
struct FixAspectRatioTest : ::testing::Test {
    FixAspectRatioTest() {
        // The source is shared by the whole process and reads `reported` at each query, so a test
        // turns the device simply by assigning that field.
        DeviceSensors::SetOrientationSource([this] { return reported; });
        eng::SceneObject& c = world.CreateObject("Canvas");
        scaler = &c.AddComponent<eng::UiScaler>();
        c.AddComponent<eng::Canvas>();
        eng::SceneObject& rowObj = world.CreateObject("Row", &c.GetTransform());
        rowObj.AddComponent<eng::UiRect>();
        row = &rowObj.AddComponent<eng::RowLayout>();
        // Starts disabled, so finding it enabled later proves that the component opened it.
        row->SetEnabled(false);
    }
    // The installed function captures this fixture, so it has to be taken out before the fixture
    // is gone.
    ~FixAspectRatioTest() override { DeviceSensors::SetOrientationSource({}); }

    korvo::FixAspectRatio& Make() {
        auto& fix = world.CreateObject("Fit").AddComponent<korvo::FixAspectRatio>(scaler, row);
        fix.onOrientationChanged.Add([this] { ++changes; });
        return fix;
    }

    eng::World world;
    DeviceOrientation reported = DeviceOrientation::Portrait;
    eng::UiScaler* scaler = nullptr;
    eng::RowLayout* row = nullptr;
    int changes = 0;
};

TEST_F(FixAspectRatioTest, TheFirstUpdateSetsPortraitAndOpensTheLayoutForThreeUpdates) {
    eng::Camera::SetScreenSize(world, 1080, 2340);
    // A size that neither orientation produces, so the expected value can only come from the
    // update.
    scaler->SetReferenceResolution({500, 500});
    korvo::FixAspectRatio& fix = Make();
    world.Step(kFrame);
    EXPECT_EQ(scaler->ReferenceResolution(), (eng::Vec2{1080, 1920}));
    EXPECT_FLOAT_EQ(row->Padding().left, -50);
    EXPECT_FLOAT_EQ(row->Padding().right, -50);
    EXPECT_FLOAT_EQ(row->Padding().top, 0);
    EXPECT_TRUE(row->Enabled());
    EXPECT_EQ(changes, 1);
    // The layout stays open for three updates. The first leaves 2 to go, the second leaves it
    // still enabled, and the third uses up the count and disables it.
    EXPECT_EQ(fix.recalculateLayout, 2) << "the change update counts as the first";
    EXPECT_FALSE(fix.isLandscape());
    world.Step(kFrame);
    EXPECT_TRUE(row->Enabled());
    world.Step(kFrame);
    EXPECT_FALSE(row->Enabled()) << "disabled at the end of the third counted update";
    world.Step(kFrame);
    EXPECT_EQ(changes, 1);
}

TEST_F(FixAspectRatioTest, ALyingDeviceIsResolvedByTheScreenAndATurnIsANewChange) {
    eng::Camera::SetScreenSize(world, 1080, 2340);
    reported = DeviceOrientation::FaceUp;
    korvo::FixAspectRatio& fix = Make();
    world.Step(kFrame);
    EXPECT_EQ(fix.orientation, DeviceOrientation::Portrait);
    // `prevO` keeps the raw reading while `orientation` holds the resolved one. Comparing raw with
    // raw is what keeps the next step, again FaceUp, from counting as a new change.
    EXPECT_EQ(fix.prevO, DeviceOrientation::FaceUp);
    world.Step(kFrame);
    EXPECT_EQ(changes, 1);

    reported = DeviceOrientation::LandscapeLeft;
    eng::Camera::SetScreenSize(world, 2340, 1080);
    world.Step(kFrame);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(fix.orientation, DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(scaler->ReferenceResolution(), (eng::Vec2{1920, 1080}));
    // The padding depends on the orientation as well: -100 in landscape against -50 in portrait.
    EXPECT_FLOAT_EQ(row->Padding().left, -100);
    EXPECT_TRUE(fix.isLandscape());
}

TEST_F(FixAspectRatioTest, TheScreenShapeDecidesOverTheReportedOrientation) {
    eng::Camera::SetScreenSize(world, 2340, 1080);
    reported = DeviceOrientation::Portrait;
    Make();
    world.Step(kFrame);
    // The sensor says portrait, but 2340 is wider than 1080, so the landscape reference size is
    // chosen.
    EXPECT_EQ(scaler->ReferenceResolution(), (eng::Vec2{1920, 1080}));
}

TEST_F(FixAspectRatioTest, UpdatesWithTheLayoutInactiveDoNotCount) {
    korvo::FixAspectRatio& fix = Make();
    world.Step(kFrame);
    // This deactivates the object that holds the row, which is separate from the enabled flag of
    // the layout component itself.
    row->Owner().SetActive(false);
    world.Step(kFrame);
    world.Step(kFrame);
    // The count still stands at 2 after two steps with the row inactive; the two steps after
    // reactivation then use it up.
    EXPECT_EQ(fix.recalculateLayout, 2);
    row->Owner().SetActive(true);
    world.Step(kFrame);
    world.Step(kFrame);
    EXPECT_FALSE(row->Enabled());
}

// The limit is a width-to-height ratio of 0.6, and the limit itself counts as wide: 1080 x 1800 is
// exactly 0.6 and gives 1.0, while 1080 x 1801 is just below and gives 0.5.
TEST(CanvasScalerExtension, MatchesHeightOnScreensWiderThanThreeToFive) {
    struct Case {
        int w, h;
        float weight;
    };
    for (const Case& c : {Case{1080, 2340, 0.5f}, Case{1080, 1800, 1.0f}, Case{1080, 1920, 0.5f},
                          Case{1536, 2048, 1.0f}, Case{1080, 1799, 1.0f}, Case{1080, 1801, 0.5f}}) {
        eng::World world;
        eng::Camera::SetScreenSize(world, c.w, c.h);
        eng::SceneObject& obj = world.CreateObject("Canvas");
        // A quarter is neither of the expected weights, so a scaler left untouched would fail in
        // every case.
        obj.AddComponent<eng::UiScaler>().SetMatchWidthOrHeight(0.25f);
        obj.AddComponent<korvo::CanvasScalerExtension>();
        EXPECT_FLOAT_EQ(obj.GetComponent<eng::UiScaler>()->MatchWidthOrHeight(), c.weight)
            << c.w << "x" << c.h;
    }
}

TEST(CanvasScalerExtension, WithoutAScalerItSaysSo) {
    eng::World world;
    eng::LogCapture log;
    world.CreateObject("Lonely").AddComponent<korvo::CanvasScalerExtension>();
    EXPECT_EQ(log.Count(eng::LogLevel::Warning, "no interface scaler"), 1);
}

TEST(FixCameraAspectRatio, WidensTheViewOnlyWhenTheTargetDoesNotFit) {
    // The size grows only when the screen is narrower than 9 : 16. At 1080 x 1440 the ratio is
    // 0.75, and at 1080 x 1920 it is exactly 0.5625, so both keep their 10.
    struct Case {
        int w, h;
        float size;
    };
    // 9 : 16 on 1080 x 2340: (9 ÷ (1080 ÷ 2340)) × 10 ÷ 16.
    for (const Case& c : {Case{1080, 2340, 12.1875f}, Case{1080, 1440, 10.0f}, Case{1080, 1920, 10.0f}}) {
        eng::World world;
        eng::Camera::SetScreenSize(world, c.w, c.h);
        eng::SceneObject& camObj = world.CreateObject("Main Camera");
        // No step runs before the check, so the tag and the starting size have to be set before
        // the component is added.
        camObj.SetTag(eng::Camera::kMainCameraTag);
        eng::Camera& cam = camObj.AddComponent<eng::Camera>();
        cam.SetOrthographicSize(10);
        auto& fit = camObj.AddComponent<korvo::FixCameraAspectRatio>(9, 16);
        EXPECT_NEAR(cam.OrthographicSize(), c.size, 1e-4) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(fit.desiredAspectRatio(), 0.5625f);
    }
}

TEST(FixCameraAspectRatio, NoCameraOrNoRatioIsLoggedAndChangesNothing) {
    eng::World world;
    eng::LogCapture log;
    world.CreateObject("Fit").AddComponent<korvo::FixCameraAspectRatio>(9, 16);
    EXPECT_EQ(log.Count(eng::LogLevel::Warning, "no main camera"), 1);
    eng::Camera& cam = world.CreateObject("Cam").AddComponent<eng::Camera>();
    cam.SetOrthographicSize(10);
    // A height of 0 gives no usable ratio, so the component warns and leaves the camera size at
    // 10.
    world.CreateObject("Fit").AddComponent<korvo::FixCameraAspectRatio>(9, 0);
    EXPECT_EQ(log.Count(eng::LogLevel::Warning, "is not an aspect ratio"), 1);
    EXPECT_FLOAT_EQ(cam.OrthographicSize(), 10);
}

}  // namespace
