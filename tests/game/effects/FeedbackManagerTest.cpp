/*
 * Checks the two jobs of FeedbackManager: shaking a separate feedback camera and showing short
 * praise texts. The fixture first builds a main camera, because CreateDefault copies its placement
 * to the feedback camera, which stays inactive until ShakeCamera starts a player. From then on
 * World::Step drives everything: a finishing shake player switches the camera off, and a text
 * rises, fades and destroys itself. The tests therefore start an effect, run a number of frames
 * and look at the state that is left.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/TextLabel.h"
#include "game/effects/CameraShakePlayer.h"
#include "game/effects/FeedbackManager.h"
#include "game/effects/FloatingText.h"

namespace {

constexpr float kDt = 1.0f / 60;

struct FeedbackManagerTest : ::testing::Test {
    eng::World world;
    // Initialised by a member function that uses world, so world has to be declared first.
    eng::Camera& mainCamera = MakeMainCamera();

    eng::Camera& MakeMainCamera() {
        eng::SceneObject& o = world.CreateObject("Main Camera");
        o.SetTag(eng::Camera::kMainCameraTag);
        o.GetTransform().SetPosition({0.5f, 1, -10});
        auto& cam = o.AddComponent<eng::Camera>();
        cam.SetOrthographicSize(11.0f);
        return cam;
    }
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest frame; plain truncation could lose one to float error.
        // 0.05 s gives 3 frames.
        int frames = int(seconds / kDt + 0.5f);
        for (int i = 0; i < frames; ++i) world.Step(kDt);
    }
};

TEST_F(FeedbackManagerTest, RegistersAndAlignsTheFeedbackCameraWithTheMainCamera) {
    FeedbackManager& fm = FeedbackManager::CreateDefault(world);
    EXPECT_EQ(FeedbackManager::Instance(), &fm);
    eng::SceneObject& cam = *fm.FeedbackCameraObject;
    EXPECT_FALSE(cam.ActiveSelf());
    // The position is already aligned when CreateDefault returns, while the view size is checked
    // only after a step.
    EXPECT_EQ(cam.GetTransform().Position(), (eng::Vec3{0.5f, 1, -10}));
    // The main camera stays the main one while the feedback camera is off.
    EXPECT_EQ(eng::Camera::Main(world), &mainCamera);

    world.Step(kDt);
    EXPECT_FLOAT_EQ(fm.FeedbackCamera->OrthographicSize(), 11.0f);

    // Re-enabling re-aligns to wherever the main camera is now.
    mainCamera.GetTransform().SetPosition({-2, 0, -10});
    fm.SetEnabled(false);
    fm.SetEnabled(true);
    EXPECT_EQ(cam.GetTransform().Position(), (eng::Vec3{-2, 0, -10}));
}

TEST_F(FeedbackManagerTest, ShakeActivatesTheCameraUntilItsPlayerCompletes) {
    FeedbackManager& fm = FeedbackManager::CreateDefault(world);
    world.Step(kDt);
    eng::SceneObject& cam = *fm.FeedbackCameraObject;
    // Taken before the shake starts, as the pose the camera has to come back to.
    eng::Vec3 rest = cam.GetTransform().Position();

    fm.ShakeCamera(FeedbackType::Small);
    EXPECT_TRUE(cam.ActiveSelf());
    EXPECT_TRUE(fm.SmallCameraShakeFeedback->IsPlaying());
    EXPECT_FALSE(fm.MediumCameraShakeFeedback->IsPlaying());
    world.Step(kDt);
    EXPECT_NE(cam.GetTransform().Position(), rest);

    // The margin of 0.05 s is three frames, so the player has certainly reached its end.
    Run(fm.SmallCameraShakeFeedback->duration + 0.05f);
    EXPECT_FALSE(cam.ActiveSelf());
    EXPECT_FALSE(fm.SmallCameraShakeFeedback->IsPlaying());
    // Compared exactly: a single shake must put the camera back, not merely close to where it was.
    EXPECT_EQ(cam.GetTransform().Position(), rest);
}

TEST_F(FeedbackManagerTest, OverlappingShakesEndWithTheFirstCompletion) {
    FeedbackManager& fm = FeedbackManager::CreateDefault(world);
    world.Step(kDt);
    eng::SceneObject& cam = *fm.FeedbackCameraObject;
    eng::Vec3 rest = cam.GetTransform().Position();
    fm.ShakeCamera(FeedbackType::Big);
    Run(0.05f);
    fm.ShakeCamera(FeedbackType::Small);
    float small = fm.SmallCameraShakeFeedback->duration;
    // Guards the premise of the test: Big has a head start of 0.05 s, so Small must be shorter by
    // more than that to finish first.
    ASSERT_LT(small + 0.05f, fm.BigCameraShakeFeedback->duration);
    Run(small + 2 * kDt);
    // The small one finished first and switched the camera off; the big one plays on.
    EXPECT_FALSE(cam.ActiveSelf());
    EXPECT_TRUE(fm.BigCameraShakeFeedback->IsPlaying());
    Run(1.0f);
    EXPECT_FALSE(fm.BigCameraShakeFeedback->IsPlaying());
    // After two overlapping shakes the return to rest is checked within a tolerance, not exactly.
    EXPECT_NEAR(eng::Vec3::Distance(cam.GetTransform().Position(), rest), 0, 1e-5f);
}

TEST_F(FeedbackManagerTest, UnknownStrengthOrMissingPlayerDoesNothing) {
    FeedbackManager& fm = FeedbackManager::CreateDefault(world);
    eng::SceneObject& cam = *fm.FeedbackCameraObject;
    // Neither value is a known strength, so no player may start and the camera must not be
    // switched on.
    fm.ShakeCamera(static_cast<FeedbackType>(3));
    fm.ShakeCamera(static_cast<FeedbackType>(-1));
    EXPECT_FALSE(cam.ActiveSelf());
    EXPECT_FALSE(fm.SmallCameraShakeFeedback->IsPlaying());
    EXPECT_FALSE(fm.MediumCameraShakeFeedback->IsPlaying());
    EXPECT_FALSE(fm.BigCameraShakeFeedback->IsPlaying());

    // Already active: an unknown strength leaves it active.
    cam.SetActive(true);
    // The call must not switch the camera off either; an unknown strength leaves its state
    // untouched.
    fm.ShakeCamera(static_cast<FeedbackType>(7));
    EXPECT_TRUE(cam.ActiveSelf());

    cam.SetActive(false);
    // A completing player is what switches the camera off, so activating it without a player would
    // leave it on.
    fm.MediumCameraShakeFeedback = nullptr;
    fm.ShakeCamera(FeedbackType::Medium);
    EXPECT_FALSE(cam.ActiveSelf());
}

TEST_F(FeedbackManagerTest, PraiseTextAppearsUnderTheCanvasRisesFadesAndGoes) {
    FeedbackManager& fm = FeedbackManager::CreateDefault(world, {0, 2.5f, 0});
    eng::SceneObject* text = fm.GenerateTextFeedback("Great!", eng::Rgba(0.2f, 0.8f, 1.0f, 1));
    ASSERT_NE(text, nullptr);
    // The object destroys itself later, so the Ref is what can be tested then; the raw pointer
    // would dangle.
    eng::Ref<eng::SceneObject> ref = text;
    EXPECT_TRUE(text->ActiveInHierarchy());
    EXPECT_EQ(text->GetTransform().Parent(), &fm.TextFeedbackCanvas->GetTransform());
    auto* label = text->GetComponent<eng::TextLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), "Great!");

    world.Step(kDt);
    auto& list = world.System<eng::DrawList>();
    const eng::DrawItem* item = list.Find(*label);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(list.Text(*item), "Great!");
    EXPECT_FLOAT_EQ(item->color.g, 0.8f);
    // The text has already risen for one frame, hence the loose tolerance around the starting
    // height of 2.5.
    EXPECT_NEAR(item->position.y, 2.5f, 0.1f);

    auto* motion = text->GetComponent<FloatingText>();
    ASSERT_NE(motion, nullptr);
    // At 0.8 of its life the text must still exist, be more than halfway up and have begun to
    // fade.
    Run(motion->lifetime * 0.8f);
    ASSERT_TRUE(ref);
    EXPECT_GT(text->GetTransform().Position().y, 2.5f + 0.5f * motion->riseDistance);
    EXPECT_LT(label->Color().a, 1.0f);
    // Brings the total to 1.1 lifetimes, past the point where the text removes itself.
    Run(motion->lifetime * 0.3f);
    EXPECT_FALSE(ref);
}

TEST_F(FeedbackManagerTest, TextsWithoutATemplateOrCanvas) {
    FeedbackManager& fm = FeedbackManager::CreateDefault(world);
    // Without a canvas the text is still made, as a root object; without a template there is
    // nothing to make and the result is null.
    fm.TextFeedbackCanvas = nullptr;
    eng::SceneObject* rootText = fm.GenerateTextFeedback("Nice!", eng::Rgba::White());
    ASSERT_NE(rootText, nullptr);
    EXPECT_EQ(rootText->GetTransform().Parent(), nullptr);
    fm.TextFeedbackTemplate = {};
    EXPECT_EQ(fm.GenerateTextFeedback("Nice!", eng::Rgba::White()), nullptr);
}

// Merges in a row show one praise at a time, each with a dark outline that fades with it.
TEST_F(FeedbackManagerTest, ANewPraiseReplacesTheLastAndIsOutlined) {
    FeedbackManager& fm = FeedbackManager::CreateDefault(world, {0, 2.5f, 0});
    eng::Ref<eng::SceneObject> first = fm.GenerateTextFeedback("Nice!", eng::Rgba(1, 0.85f, 0.2f, 1));
    world.Step(kDt);
    eng::SceneObject* second = fm.GenerateTextFeedback("Great!", eng::Rgba(0.2f, 0.8f, 1.0f, 1));
    // A step passes before the check, so that the removal of the first text has been carried out.
    world.Step(kDt);
    EXPECT_FALSE(first) << "the first praise is still up";
    ASSERT_NE(second, nullptr);
    auto* label = second->GetComponent<eng::TextLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), "Great!");
    const eng::Rgba c = label->OutlineColor();
    // The brightest channel is tested, so one bound covers all three.
    EXPECT_LT(std::max({c.r, c.g, c.b}), 0.2f) << "the outline is dark";
    EXPECT_EQ(c.a, 1.0f);
    EXPECT_FLOAT_EQ(label->OutlineWidth(), FeedbackManager::OUTLINE_WIDTH);
    // The draw item carries the outline; its alpha rides on the text's as it fades.
    const eng::DrawItem* item = world.System<eng::DrawList>().Find(*label);
    ASSERT_NE(item, nullptr);
    EXPECT_GT(item->outlineWidth, 0.0f);
    EXPECT_EQ(item->outline.a, 1.0f);
}

}  // namespace
