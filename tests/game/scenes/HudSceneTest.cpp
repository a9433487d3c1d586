#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "LevelPlayFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Keyboard.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneLighting.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/effects/RandomBGGradientPicker.h"
#include "game/flow/LevelManager.h"
#include "game/gameplay/BubbleLook.h"
#include "game/gameplay/TrackPathHolder.h"
#include "game/scenes/HudScene.h"
#include "game/ui/FixCameraAspectRatio.h"
#include "game/ui/Popups.h"
#include "game/ui/SettingsPopup.h"

namespace {

using Screen = UserInterfaceManager::Screen;

constexpr const char* kTwoBubbles =
    R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_8"], "track": "line"})";

class Hud : public LevelPlay {
protected:
    void TearDown() override {
        korvo::Popups::ResetStatics();
        LevelPlay::TearDown();
    }
    UserInterfaceManager& Ui() { return *UserInterfaceManager::Instance(); }
    // A press and release at a screen point, as a player's tap.
    void Tap(eng::Vec2 at) { Release(at); }
    std::string LastEvent() {
        const auto& w = GameEventsManager::Written();
        return w.empty() ? "" : w.back();
    }
};

}  // namespace

TEST_F(Hud, FourCompletionsShowLevelFiveAndReportLevel5) {
    world.System<eng::SettingsStore>().SetInt("CompletedLevels", 4);
    Load(kTwoBubbles);
    EXPECT_EQ(Ui()._levelText->Text(), "LEVEL 5");
    EXPECT_EQ(Ui()._preLevelText->Text(), "LEVEL 5");
    EXPECT_EQ(Ui().LevelNumber(), 5);
    StartPlay();
    EXPECT_NE(GameEventsManager::Written().front().find("\"levelId\":\"Level5\""), std::string::npos);
    Ui().UpdateLevelScore(100, 1400);
    Ui().ShowLoseScreen();
    EXPECT_NE(LastEvent().find("\"levelId\":\"Level5\""), std::string::npos);
    EXPECT_NE(LastEvent().find("\"score\":1400"), std::string::npos);
    EXPECT_NE(LastEvent().find("\"completed\":false"), std::string::npos);
}

TEST_F(Hud, LevelSetUpShowsTheHudWithTheGoalInItsColourAndAZeroScore) {
    Load(kTwoBubbles);
    EXPECT_TRUE(Ui()._HUD->ActiveInHierarchy());
    EXPECT_EQ(Ui()._goalText->Text(), "64");
    EXPECT_EQ(Ui()._scoreTxt->Text(), "0");
    // The goal bubble's own colour fills the circle; the circle itself keeps white.
    EXPECT_EQ(Ui()._goalTint->Color(), Ui().GoalColor());
    EXPECT_EQ(Ui()._goalCircle->Color(), eng::Rgba::White());
    EXPECT_TRUE(Ui()._preLevelScreen->ActiveInHierarchy());
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 0.0f);
}

TEST_F(Hud, WinScreenPlaysItsStarsForThreeQuartersOfASecondThenFreezes) {
    Load(kTwoBubbles);
    StartPlay();
    Ui().UpdateLevelScore(300, 900);
    Ui().ShowWinScreen();
    EXPECT_NE(LastEvent().find("\"completed\":true"), std::string::npos);
    EXPECT_NE(LastEvent().find("\"score\":900"), std::string::npos);
    EXPECT_EQ(Ui()._winScoreText->Text(), "SCORE 900");
    ASSERT_EQ(Ui()._starObjs.size(), 3u);
    for (auto& star : Ui()._starObjs) EXPECT_FLOAT_EQ(star->GetTransform().LocalScale().x, 0.0f);
    // 0.75 s of running game: 45 frames, counted from the next one (the call came between frames).
    Step(44);
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 1.0f);
    Step(1);
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 0.0f);
    const float expected[] = {0.82f, 1.0f, 0.82f};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(Ui()._starObjs[i]->GetTransform().LocalScale().x, expected[i], 1e-4f);
}

TEST_F(Hud, WinButtonBeforeTheStarsEndDoesNotFreezeTheNextLevel) {
    Load(kTwoBubbles);
    StartPlay();
    Ui().ShowWinScreen();
    Step(10);
    Ui().WinButtonPressed();
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 1.0f);
    Step(3);  // the same single level again, behind its pre-level panel
    StartPlay();
    Step(60);
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 1.0f);
}

TEST_F(Hud, LoseScreenFreezesAtOnceAndItsButtonReplaysWithTimeRunning) {
    Load(kTwoBubbles);
    StartPlay();
    const int clicks = CountPlays("BUTTON_CLICK");
    Ui().ShowLoseScreen();
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 0.0f);
    EXPECT_TRUE(Ui()._loseScreen->ActiveInHierarchy());
    // The retry button is a real button on the panel: tap it where it is drawn.
    eng::Button* retry = Ui()._loseScreen->GetComponentInChildren<eng::Button>();
    ASSERT_NE(retry, nullptr);
    world.System<eng::UiSystem>().Layout();
    Tap(retry->Rect().ScreenPosition());
    EXPECT_FALSE(Ui()._loseScreen->ActiveInHierarchy());
    EXPECT_GE(CountPlays("BUTTON_CLICK"), clicks + 1);
    Step(2);
    EXPECT_EQ(Ui().CurrentScreen(), Screen::PreLevel);
    EXPECT_EQ(world.System<eng::SettingsStore>().GetInt("CompletedLevels"), 0);
}

TEST_F(Hud, PreLevelPanelGoesAtATapAnywhere) {
    Load(kTwoBubbles);
    Tap({30, 1880});  // the top left corner, far from the card
    EXPECT_EQ(Ui().CurrentScreen(), Screen::None);
    EXPECT_FALSE(Ui()._preLevelScreen->ActiveInHierarchy());
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 1.0f);
    EXPECT_TRUE(StepUntil([&] { return Manager().HasStarted(); }, 40));
    // The tap was on the panel: the cannon did not take it as an aim.
    EXPECT_EQ(TheCannon().ShotsFired(), 0);
}

TEST_F(Hud, TapToPlayPanelFreezesUntilTheFirstPress) {
    Load(kTwoBubbles);
    StartPlay();
    Ui()._HUD->SetActive(false);
    Ui().ShowTapScreen();
    EXPECT_EQ(Ui().CurrentScreen(), Screen::TapToPlay);
    EXPECT_TRUE(Manager().isGameFinished);
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 0.0f);
    Step(5);
    EXPECT_TRUE(Ui()._tapToPlayScreen->ActiveInHierarchy());
    Touch().PushDown(0, {700, 400});
    Step();
    EXPECT_FALSE(Ui()._tapToPlayScreen->ActiveInHierarchy());
    EXPECT_TRUE(Ui()._HUD->ActiveInHierarchy());
    EXPECT_FALSE(Manager().isGameFinished);
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 1.0f);
    EXPECT_EQ(Ui().CurrentScreen(), Screen::None);
    Touch().PushUp(0, {700, 400});
    Step();
}

TEST_F(Hud, GoalTrailBendsFliesToTheCircleAndThenPaysTheBonus) {
    Load(kTwoBubbles);
    StartPlay();
    world.System<eng::UiSystem>().Layout();
    const eng::Vec3 from{1, 2, 0};
    eng::Vec3 circle = Ui()._goalCircle->GetTransform().Position();
    const eng::Vec3 target = eng::Camera::Main()->ScreenToWorld({circle.x + 50, circle.y, circle.z});
    int calls = 0;
    Ui().OnGoalBubbleDestroyed(from, eng::Rgba::White(), [&] { ++calls; });
    eng::SceneObject* trail = nullptr;
    for (eng::Transform* c : Ui().Owner().GetTransform().Children())
        if (c->Owner().Name() == "GoalTrail") trail = &c->Owner();
    ASSERT_NE(trail, nullptr);
    eng::Ref<eng::SceneObject> trailRef(trail);
    EXPECT_EQ(trail->GetTransform().Position(), from);
    // Midway along x the trail is off the straight line by the bend.
    float widest = 0, biggestPulse = 1;
    for (int i = 0; i < 30; ++i) {
        Step();
        const eng::Vec3 p = trail->GetTransform().Position();
        const float t = (p.y - from.y) / (target.y - from.y);
        const float straightX = from.x + (target.x - from.x) * t;
        widest = std::max(widest, std::fabs(p.x - straightX));
        biggestPulse = std::max(biggestPulse, Ui()._goalCircle->GetTransform().LocalScale().x);
    }
    EXPECT_GT(widest, 0.3f);
    EXPECT_LT(widest, 0.6f);
    Step(1);
    EXPECT_NEAR((trail->GetTransform().Position() - target).Length(), 0.0f, 1e-3f);
    EXPECT_EQ(calls, 0);
    for (int i = 0; i < 20; ++i) {
        Step();
        biggestPulse = std::max(biggestPulse, Ui()._goalCircle->GetTransform().LocalScale().x);
    }
    EXPECT_GT(biggestPulse, 1.05f);
    EXPECT_EQ(calls, 0);
    Step(3);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(Ui()._goalCircle->GetTransform().LocalScale().x, 1.0f, 1e-4f);
    // The trail is gone once it has arrived.
    EXPECT_FALSE(trailRef);
}

TEST_F(Hud, CreativesModeHidesItsObjectsAgainEveryFrame) {
    Load(kTwoBubbles);
    Ui().recordCreativesMode = true;
    Ui()._dontShowOnCreatives = {Ui()._HUD};
    Step();
    EXPECT_FALSE(Ui()._HUD->ActiveSelf());
    Ui()._HUD->SetActive(true);
    Step();
    EXPECT_FALSE(Ui()._HUD->ActiveSelf());
}

TEST_F(Hud, GearOpensTheSettingsPopupWithTimeStoppedAndClosingGivesItBack) {
    Load(kTwoBubbles);
    StartPlay();
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 1.0f);
    eng::SceneObject* gear = world.Find("SettingsButton");
    ASSERT_NE(gear, nullptr);
    world.System<eng::UiSystem>().Layout();
    Tap(gear->GetComponent<eng::UiRect>()->ScreenPosition());
    Step(30);
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 0.0f);
    auto* popup = korvo::Popups::Get<korvo::PopupSettings>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->Owner().ActiveInHierarchy());
    EXPECT_EQ(TheCannon().ShotsFired(), 0);
    popup->close();
    Step(40);
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 1.0f);
}

// The settings popup is open when a debug key reloads the level: its request does not
// outlive the scene, so the next opening is the only one and one Close closes it.
TEST_F(Hud, ASceneChangeWithTheSettingsOpenLeavesNoRequestBehind) {
    Load(kTwoBubbles);
    StartPlay();
    eng::SceneObject* gear = world.Find("SettingsButton");
    ASSERT_NE(gear, nullptr);
    world.System<eng::UiSystem>().Layout();
    Tap(gear->GetComponent<eng::UiRect>()->ScreenPosition());
    Step(30);
    ASSERT_EQ(korvo::Popups::QueueLength(), 1u);

    eng::LogCapture log;
    world.System<eng::Keyboard>().PushKeyDown('R');
    eng::Ref<CustomLevel> old(Level());
    ASSERT_TRUE(StepUntil([&] { return !old && Level(); }, 10));
    EXPECT_EQ(korvo::Popups::QueueLength(), 0u);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "PopupSettings dropped: the new scene has no popups"), 1);

    StartPlay();
    world.System<eng::UiSystem>().Layout();
    Tap(world.Find("SettingsButton")->GetComponent<eng::UiRect>()->ScreenPosition());
    Step(30);
    auto* popup = korvo::Popups::Get<korvo::PopupSettings>();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->IsVisible());
    popup->close();
    Step(60);
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_EQ(korvo::Popups::QueueLength(), 0u);
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 1.0f);
}

TEST_F(Hud, EveryLevelGetsABackdropUnlikeTheLastAndBlackAmbientLight) {
    Load(kTwoBubbles);
    int last = -1;
    for (int i = 0; i < 6; ++i) {
        auto* picker = world.FindComponent<RandomBGGradientPicker>();
        ASSERT_NE(picker, nullptr);
        EXPECT_GE(picker->PickedIndex(), 0);
        EXPECT_NE(picker->PickedIndex(), last);
        last = picker->PickedIndex();
        EXPECT_EQ(LevelManager::Instance()->latestBackgroundIndexPicked, last) << "kept across the load";
        EXPECT_EQ(picker->backgroundRenderer->GetMaterial().MainTexture(),
                  picker->materials[size_t(last)].MainTexture());
        EXPECT_EQ(world.System<eng::SceneLighting>().AmbientColor(), eng::Rgba::Black());
        LevelManager::Instance()->ReplayCurrentLevel();
        Step(3);
    }
}

// The goal circle's digits, shrunk to their box, stay inside the goal bubble drawn in it, in an
// ink that stands out from that bubble.
TEST_F(Hud, TheLongestGoalFitsInsideTheGoalBubbleInAReadableInk) {
    Load(kTwoBubbles);
    const auto& colors = content->colors;
    Ui().UpdateLevelGoal("2048", colors.back().color);
    Step();
    eng::Label& label = *Ui()._goalText;
    eng::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const auto& q : label.Glyphs()) {
        lo = {std::min(lo.x, q.min.x), std::min(lo.y, q.min.y)};
        hi = {std::max(hi.x, q.max.x), std::max(hi.y, q.max.y)};
    }
    ASSERT_GT(hi.x, lo.x);
    const float disc = Ui()._goalTint->Owner().GetComponent<eng::UiRect>()->Size().x;
    const float corner = std::hypot(hi.x - lo.x, hi.y - lo.y) * 0.5f;
    EXPECT_LT(corner, disc * 0.5f) << "\"2048\" is " << (hi.x - lo.x) << " wide in a bubble of " << disc;
    EXPECT_GE(bt::ContrastRatio(label.Color(), colors.back().color), 3.0f);
}

// Next: the frame in which the next level's scene comes up already shows that level (its
// track and chain placed, the HUD on its goal and a zero score, the pre-level panel), under a
// veil that lifts in a moment; the panels fade in rather than cut in.
TEST_F(Hud, TheFirstFrameOfTheNextLevelShowsItAndTheChangeFades) {
    Load(kTwoBubbles);
    StartPlay();
    Ui().UpdateLevelScore(500, 500);
    Ui().ShowWinScreen();
    Step(60);
    eng::Ref<CustomLevel> old(Level());
    Ui().WinButtonPressed();
    // Step until the old level has gone: that is the frame the new one is drawn first.
    ASSERT_TRUE(StepUntil([&] { return !old; }, 5));
    CustomLevel* level = Level();
    ASSERT_NE(level, nullptr);
    EXPECT_NE(level->TrackPath(), nullptr) << "no track in the new level's first frame";
    ASSERT_TRUE(level->_queue);
    EXPECT_EQ(level->_queue->GetAllBubbles().size(), 2u) << "no chain in the new level's first frame";
    EXPECT_EQ(Ui()._scoreTxt->Text(), "0") << "the HUD still shows the old score";
    EXPECT_EQ(Ui().CurrentScreen(), Screen::PreLevel);

    eng::Transform* canvas = world.Find("UserInterfaceManager")->GetTransform().Find("VeilCanvas");
    ASSERT_NE(canvas, nullptr);
    eng::Transform* veil = canvas->Find("SceneVeil");
    ASSERT_NE(veil, nullptr);
    auto* veilRect = veil->Owner().GetComponent<eng::UiRect>();
    auto* panelRect = Ui()._preLevelScreen->GetComponent<eng::UiRect>();
    EXPECT_GT(veilRect->Alpha(), 0.3f);
    EXPECT_LT(veilRect->Alpha(), 0.7f) << "the level's picture shows through from the first frame";
    EXPECT_LT(panelRect->Alpha(), 0.5f);
    // Time is frozen under the pre-level panel; the fades run on unscaled time all the same.
    Step(30);
    EXPECT_FLOAT_EQ(veilRect->Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(panelRect->Alpha(), 1.0f);
}

namespace {

// On landscape and tablet screens the field is drawn small enough, about its bottom edge, that
// the top of the spiral clears the HUD's bar, goal circle and "GOAL" tag; a level whose track
// already clears it, and every portrait phone, keep the field as it is laid out.
struct FieldCase {
    const char* name;
    int width, height;
    const char* track;
    bool fitted;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.name;
}

class FieldUnderHud : public LevelPlay, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldUnderHud, TheTrackClearsTheHudWhereThereIsWidthToSpare) {
    const FieldCase& c = GetParam();
    eng::Camera::SetScreenSize(world, c.width, c.height);
    Load(std::string(R"({"goalValue": "B_64", "startingQueue": ["B_2"], "track": ")") + c.track + "\"}");
    StartPlay();
    world.System<eng::UiSystem>().Layout();
    eng::Camera& cam = *eng::Camera::Main();
    const float laidOut = korvo::FixCameraAspectRatio::FittedSize(9, 16, float(c.width) / float(c.height),
                                                                  eng::Camera::kDefaultOrthographicSize);
    EXPECT_NEAR(cam.ViewportToWorld({0.5f, 0, 10}).y, -laidOut, 1e-3f) << "the field's bottom stays";
    if (!c.fitted) {
        EXPECT_FLOAT_EQ(cam.OrthographicSize(), laidOut);
        EXPECT_FLOAT_EQ(cam.GetTransform().Position().y, 0);
        return;
    }
    EXPECT_GT(cam.OrthographicSize(), laidOut);
    UserInterfaceManager& hud = *UserInterfaceManager::Instance();
    const eng::UiBox tag = world.Find("GoalTag")->GetComponent<eng::UiRect>()->ScreenBounds();
    const TrackPathHolder& track = *world.FindComponent<TrackPathHolder>();
    float highest = 0;
    for (float d = 0; d <= track.Length(); d += 0.1f) {
        const eng::Vec3 p = track.PointAt(d, eng::TrackPath::EndMode::Clamp) + eng::Vec3{0, 0.5f, 0};
        const eng::Vec2 s = cam.WorldToScreen(p).XY();
        if (s.x < 0 || s.x > float(c.width)) continue;  // the run-in, off the screen's side
        highest = std::max(highest, s.y);
        EXPECT_FALSE(hud.Covers(s) || tag.Contains(s))
            << "the strip's edge under the HUD at " << s.x << ", " << s.y;
    }
    EXPECT_GT(highest, tag.min.y - 40) << "and no smaller than it takes";
}

INSTANTIATE_TEST_SUITE_P(
    Table, FieldUnderHud,
    ::testing::Values(FieldCase{"Landscape", 1920, 1080, "spiral", true},
                      FieldCase{"Tablet", 1200, 1600, "spiral", true},
                      FieldCase{"LandscapeHeartClearsAlready", 1920, 1080, "heart", false},
                      FieldCase{"Phone", 1080, 1920, "spiral", false},
                      FieldCase{"TallPhone", 1170, 2532, "spiral", false}),
    [](const ::testing::TestParamInfo<FieldCase>& p) { return std::string(p.param.name); });

}  // namespace
