#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "LevelPlayFixture.h"
#include "engine/physics/Collider.h"
#include "engine/render/TextLabel.h"
#include "game/gameplay/Bubble.h"
#include "game/gameplay/LineOfSight.h"
#include "game/scenes/CenteredAimHint.h"

namespace {
constexpr const char* kFourLevel =
    R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_8", "B_2", "B_8"], "track": "line"})";

int CountPattern(eng::RecordingHaptics& h, eng::HapticPattern p) {
    return h.CountPatterns(p);
}
}  // namespace

TEST_F(LevelPlay, CannonLaunchesQuarterSecondAfterReleaseWithSoundAndDust) {
    Load(kFourLevel);
    StartPlay();
    Bubble* loaded = TheCannon().LoadedBubble();
    ASSERT_NE(loaded, nullptr);
    const eng::Vec3 onCannon = loaded->GetTransform().Position();
    Touch().PushDown(0, {200, 1500});
    Step();
    Touch().PushUp(0, {200, 1500});
    Step();
    const uint64_t releaseFrame = world.Clock().frameCount;
    EXPECT_TRUE(TheCannon().IsFiring());
    ASSERT_TRUE(StepUntil([&] { return TheCannon().ShotsFired() == 1; }, 30));
    const uint64_t launchFrame = world.Clock().frameCount;
    EXPECT_EQ(launchFrame - releaseFrame, 15u);  // 0.25 s at 60 frames per second
    // And it is seen to have left the cannon in that very frame, toward the aim (up, left).
    const eng::Vec3 moved = loaded->GetTransform().Position() - onCannon;
    EXPECT_LT(moved.x, -0.01f);
    EXPECT_GT(moved.y, 0.01f);
    ASSERT_EQ(CountPlays("BALL_FIRED"), 1);
    EXPECT_EQ(Audio().Plays().back().frame, launchFrame);
    EXPECT_EQ(loaded->MoveType(), Bubble::EMoveType::SHOT);
    EXPECT_EQ(TheCannon().LoadedBubble(), nullptr);
    EXPECT_NE(world.Find("dustParticles"), nullptr);
    // The barrel has settled back to its rest scale after 0.45 s.
    Step(30);
    eng::Vec3 tube = TheCannon().tubeTransform->GetTransform().LocalScale();
    EXPECT_NEAR(tube.y, Cannon::TUBE_REST_SCALE, 1e-3f);
}

TEST_F(LevelPlay, SecondReleaseDuringTheLaunchFiresNothingMore) {
    Load(kFourLevel);
    StartPlay();
    Release({200, 1500});
    Step(3);
    Release({900, 1500});
    Step(40);
    EXPECT_EQ(TheCannon().ShotsFired(), 1);
    EXPECT_EQ(CountPlays("BALL_FIRED"), 1);
}

TEST_F(LevelPlay, CannonIgnoresTouchesBeforeThePlayAndOverTheInterface) {
    Load(kFourLevel);
    korvo::HapticsWrapper::Enable();
    // Before the start: the pre-level tap itself does not aim.
    Touch().PushDown(0, {300, 1500});
    Step();
    EXPECT_FALSE(TheCannon().IsFingerDown());
    Touch().PushUp(0, {300, 1500});
    Step();
    ASSERT_TRUE(StepUntil([&] { return Manager().HasStarted(); }, 60));
    EXPECT_EQ(CountPattern(Haptics(), eng::HapticPattern::Selection), 0);

    Touch().SetOverGuiTest([](eng::Vec2) { return true; });
    Release({300, 1500});
    EXPECT_EQ(CountPattern(Haptics(), eng::HapticPattern::Selection), 0);
    Step(30);
    EXPECT_EQ(TheCannon().ShotsFired(), 0);

    Touch().SetOverGuiTest({});
    Touch().PushDown(0, {300, 1500});
    Step();
    EXPECT_TRUE(TheCannon().IsFingerDown());
    EXPECT_EQ(CountPattern(Haptics(), eng::HapticPattern::Selection), 1);
    Touch().PushUp(0, {300, 1500});
    Step();
    EXPECT_EQ(CountPattern(Haptics(), eng::HapticPattern::ImpactMedium), 1);

    // After the level's end nothing aims either.
    Manager().isGameFinished = true;
    Touch().PushDown(0, {300, 1500});
    Step();
    EXPECT_FALSE(TheCannon().IsFingerDown());
}

// A bank shot: the side wall only turns it back, so the cannon stays empty through the
// bounce and the hit, releases meanwhile fire nothing, and it loads once the chain settles.
TEST_F(LevelPlay, ABankShotKeepsTheCannonEmptyUntilTheChainHasTakenIt) {
    Load(kFourLevel);
    StartPlay();
    eng::Ref<Bubble> shot(TheCannon().LoadedBubble());
    // From the cannon at (0, -7.68) toward the right wall at y ≈ −2, back onto the chain.
    Release(ScreenOf({2.7f, -7.68f + 2.84f, 0}));
    ASSERT_TRUE(StepUntil([&] { return TheCannon().ShotsFired() == 1; }, 30));
    korvo::HapticsWrapper::Enable();
    int releases = 0;
    ASSERT_TRUE(StepUntil(
        [&] {
            if (TheCannon().LoadedBubble()) return true;
            Release({540, 1500});
            ++releases;
            EXPECT_EQ(TheCannon().ShotsFired(), 1);
            return false;
        },
        240));
    EXPECT_GT(releases, 10);
    EXPECT_EQ(CountPlays("WALL_BOUNCE"), 1);
    EXPECT_EQ(CountPlays("BALL_LOST"), 0);
    EXPECT_FALSE(Queue().IsBusy());
    EXPECT_TRUE(!shot || shot->IsInQueue()) << "the shot joined the chain (or merged in it)";
    if (shot) {
        for (eng::Collider* c : shot->Owner().GetComponentsInChildren<eng::Collider>(true)) {
            EXPECT_EQ(c->Layer(), 0) << "a chain bubble stops the aiming line again";
        }
    }
    EXPECT_GT(CountPattern(Haptics(), eng::HapticPattern::ImpactMedium), 0) << "the releases only buzz";
    EXPECT_EQ(TheCannon().ShotsFired(), 1);
}

// With no bounce allowed, the first wall contact bursts the shot, and that reloads at once.
TEST_F(LevelPlay, AShotThatBurstsAtAWallReloadsAtOnce) {
    Load(kFourLevel);
    StartPlay();
    Manager().config.maxBounces = 0;
    Release(ScreenOf({2.7f, -7.68f + 2.84f, 0}));
    ASSERT_TRUE(StepUntil([&] { return TheCannon().ShotsFired() == 1; }, 30));
    ASSERT_TRUE(StepUntil([&] { return CountPlays("BALL_LOST") == 1; }, 60));
    EXPECT_NE(TheCannon().LoadedBubble(), nullptr);
    EXPECT_FALSE(Queue().IsBusy());
    EXPECT_EQ(Queue().GetAllBubbles().size(), 4u);
}

TEST_F(LevelPlay, ShotThroughTheTopReloadsAtOnce) {
    Load(kFourLevel);
    StartPlay();
    Release(ScreenOf({-3.0f, 2.0f, 0}));
    ASSERT_TRUE(StepUntil([&] { return TheCannon().ShotsFired() == 1; }, 30));
    EXPECT_EQ(TheCannon().LoadedBubble(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return TheCannon().LoadedBubble() != nullptr; }, 120));
    EXPECT_FALSE(Queue().IsBusy());
    EXPECT_EQ(Queue().GetAllBubbles().size(), 4u);
}

// While the shot flies the next aim looks through it; once it is in the chain the line stops
// at it like at any chain bubble.
TEST_F(LevelPlay, TheAimingLineLooksThroughTheShotInFlight) {
    Load(kFourLevel);
    StartPlay();
    eng::Ref<Bubble> shot(TheCannon().LoadedBubble());
    const eng::Vec3 aim{-3.0f, 2.0f, 0};
    Release(ScreenOf(aim));
    ASSERT_TRUE(StepUntil([&] { return TheCannon().ShotsFired() == 1; }, 30));
    // Clear of the muzzle (a ray from inside a collider does not see it), short of the top.
    ASSERT_TRUE(StepUntil([&] { return shot && shot->GetTransform().Position().y > -5.0f; }, 30));
    ASSERT_EQ(shot->MoveType(), Bubble::EMoveType::SHOT);
    LineOfSight& line = *TheCannon()._ballLineOfSight;
    Touch().PushDown(0, ScreenOf(aim));
    Step();
    ASSERT_GE(line.GetPositions().size(), 2u);
    EXPECT_NEAR(line.GetPositions().back().y, 9.6f, 1e-3f) << "the line went on to the top";
    Touch().PushUp(0, ScreenOf(aim));
    Step();
}

TEST_F(LevelPlay, CentredCannonReleaseAtTheDownPointFiresNothing) {
    Load(
        R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_8"], "track": "line", "centeredCannon": true})");
    StartPlay();
    EXPECT_NEAR(TheCannon().GetTransform().Position().y, 0.0f, 1e-4f);
    eng::Ref<Bubble> loaded = TheCannon().LoadedBubble();
    Release({700, 1500});
    Step(30);
    EXPECT_EQ(TheCannon().ShotsFired(), 0);
    EXPECT_EQ(TheCannon().LoadedBubble(), loaded.Get());
    // A drag fires along the drag, wherever it started.
    Touch().PushDown(0, {700, 1500});
    Step();
    Touch().PushMove(0, {700, 1700});
    Step();
    Touch().PushUp(0, {700, 1700});
    ASSERT_TRUE(StepUntil([&] { return TheCannon().ShotsFired() == 1; }, 30));
    ASSERT_TRUE(loaded);
    EXPECT_NEAR(loaded->ShotDirection().x, 0.0f, 1e-4f);
    EXPECT_NEAR(loaded->ShotDirection().y, 1.0f, 1e-4f);
}

// In the lower half as in the upper: the centred cannon fires along the drag, and the line
// it shows while the finger is down points the same way. A tap fires nothing; a shot aimed
// down leaves through the bottom, is gone, and the cannon loads again.
TEST_F(LevelPlay, CentredCannonAimsAlongTheDragInTheLowerHalfToo) {
    struct Case {
        const char* name;
        eng::Vec2 down, up;
    };
    const Case cases[] = {
        {"tap below", {540, 400}, {540, 400}},
        {"drag down-left below", {540, 400}, {400, 260}},
        {"drag up below", {300, 400}, {300, 600}},
        {"drag down-left above", {700, 1500}, {560, 1360}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(
            R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_8"], "track": "line", "centeredCannon": true})");
        StartPlay();
        ASSERT_TRUE(TheCannon().allowShotsBelow) << "the level file's default for a centred cannon";
        eng::Ref<Bubble> loaded = TheCannon().LoadedBubble();
        LineOfSight& line = *TheCannon()._ballLineOfSight;
        Touch().PushDown(0, c.down);
        Step();
        Touch().PushMove(0, c.up);
        Step(2);
        const eng::Vec2 drag = (c.up - c.down);
        if (drag.Length() > 0) {
            ASSERT_GE(line.GetPositions().size(), 2u);
            const eng::Vec3 seg = line.GetPositions()[1] - line.GetPositions()[0];
            EXPECT_NEAR(seg.Normalized().x, drag.Normalized().x, 1e-3f);
            EXPECT_NEAR(seg.Normalized().y, drag.Normalized().y, 1e-3f);
        }
        Touch().PushUp(0, c.up);
        const bool fired = StepUntil([&] { return TheCannon().ShotsFired() == 1; }, 30);
        if (drag.Length() == 0) {
            EXPECT_FALSE(fired);
            EXPECT_EQ(TheCannon().LoadedBubble(), loaded.Get());
            continue;
        }
        ASSERT_TRUE(fired);
        ASSERT_TRUE(loaded);
        EXPECT_NEAR(loaded->ShotDirection().x, drag.Normalized().x, 1e-3f);
        EXPECT_NEAR(loaded->ShotDirection().y, drag.Normalized().y, 1e-3f);
        if (drag.y < 0) {
            ASSERT_TRUE(StepUntil([&] { return !loaded; }, 120)) << "the shot left through the bottom";
            EXPECT_NE(TheCannon().LoadedBubble(), nullptr);
        }
    }
}

TEST_F(LevelPlay, AimingLineFollowsTheFingerAndIsReanchoredOnRelease) {
    Load(kFourLevel);
    StartPlay();
    LineOfSight& line = *TheCannon()._ballLineOfSight;
    EXPECT_EQ(line.GetPositions().size(), 1u);
    Touch().PushDown(0, {540, 1500});
    Step(2);
    EXPECT_GT(line.GetPositions().size(), 1u);
    EXPECT_EQ(line._lineRenderer->StartColor(), TheCannon().LoadedBubble()->GetColor());
    Touch().PushUp(0, {540, 1500});
    Step();
    EXPECT_EQ(line.GetPositions().size(), 1u);
}

// A shot flies over the black hole, so the line looks through it to the chain behind.
TEST_F(LevelPlay, TheAimingLineLooksThroughTheBlackHole) {
    Load(kFourLevel, R"({"bezier": [[0, 9], [0, 6], [0, 3], [0, 0]]})");
    StartPlay();
    const eng::Vec3 cannon = TheCannon().GetTransform().Position();
    ASSERT_NEAR(cannon.x, 0.0f, 1e-4f);
    Touch().PushDown(0, ScreenOf({0, cannon.y + 1, 0}));
    Step(2);
    const eng::Vec3 end = TheCannon()._ballLineOfSight->GetPositions().back();
    float nearest = 1e9f;
    for (const eng::Ref<Bubble>& b : Queue().GetAllBubbles())
        nearest = std::min(nearest, eng::Vec3::Distance(end, b->GetTransform().Position()));
    EXPECT_LT(nearest, 0.45f) << "the line ends on a chain bubble, at y " << end.y;
}

TEST_F(LevelPlay, AnAimHeldWhenTheLevelEndsIsDroppedWithItsLine) {
    Load(kFourLevel);
    StartPlay();
    LineOfSight& line = *TheCannon()._ballLineOfSight;
    Touch().PushDown(0, {540, 1500});
    Step(2);
    ASSERT_GT(line.GetPositions().size(), 1u);
    GameManager::Instance()->OnGameWin();
    Step();
    EXPECT_EQ(line.GetPositions().size(), 1u);
    Touch().PushUp(0, {540, 1500});
    Step(30);
    EXPECT_EQ(TheCannon().ShotsFired(), 0) << "the release after the end fires nothing";
}

// Draw bounds of the loaded value, sampled over many loads from one seeded generator.
struct DrawCase {
    const char* name;
    const char* goal;
    const char* chain;
    std::map<EBubbleType, bool> allowed;  // every value that may come, and must come
};

void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.name;
}

class CannonDraw : public LevelPlay, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(CannonDraw, LoadsOnlyValuesWithinTheBounds) {
    const DrawCase& c = GetParam();
    Load(std::string(R"({"goalValue": ")") + c.goal + R"(", "startingQueue": )" + c.chain +
         R"(, "track": "line"})");
    std::map<EBubbleType, int> seen;
    for (int i = 0; i < 300; ++i) {
        Bubble* b = TheCannon().LoadedBubble();
        ASSERT_NE(b, nullptr);
        ++seen[b->Type()];
        world.DestroyImmediate(b->Owner());
        TheCannon().LoadBubble();
    }
    for (const auto& [value, n] : seen) EXPECT_TRUE(c.allowed.count(value)) << BubbleTypeName(value);
    for (const auto& [value, must] : c.allowed) {
        EXPECT_GT(seen[value], 300 / int(c.allowed.size()) / 2) << BubbleTypeName(value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CannonDraw,
    ::testing::Values(DrawCase{"MixedChainGoal64",
                               "B_64",
                               R"(["B_2", "B_4", "B_4", "B_8"])",
                               {{EBubbleType::B_2, true}, {EBubbleType::B_4, true}}},
                      DrawCase{"OnlyEights", "B_64", R"(["B_8", "B_8", "B_8"])", {{EBubbleType::B_8, true}}},
                      DrawCase{
                          "GoalBelowTheChain",
                          "B_4",
                          R"(["B_8", "B_16", "B_8"])",
                          {{EBubbleType::B_2, true}, {EBubbleType::B_4, true}, {EBubbleType::B_8, true}}},
                      // An empty chain (the level is won): the value just below the goal.
                      DrawCase{"EmptyChain", "B_64", "[]", {{EBubbleType::B_32, true}}}),
    [](const ::testing::TestParamInfo<DrawCase>& p) { return std::string(p.param.name); });

// The HUD's bar and goal circle are drawn over the field: a touch on them does not aim, and
// the aiming line's dots end where the line runs under them, though its course goes on.
TEST_F(LevelPlay, TheHudTakesItsTouchesAndTheAimingLineStopsAtItsEdge) {
    Load(R"({"goalValue": "B_64", "startingQueue": ["B_2"], "track": "line"})");
    StartPlay();
    UserInterfaceManager& hud = Hud();
    ASSERT_TRUE(hud._topBar && hud._goalCircle);
    const eng::UiBox bar = hud._topBar->ScreenBounds();
    const eng::UiBox circle = hud._goalCircle->Owner().GetComponent<eng::UiRect>()->ScreenBounds();
    const float cx = (circle.min.x + circle.max.x) * 0.5f;
    for (eng::Vec2 p : {eng::Vec2{100, (bar.min.y + bar.max.y) * 0.5f}, eng::Vec2{cx, circle.min.y + 5}}) {
        SCOPED_TRACE(testing::Message() << "touch at (" << p.x << ", " << p.y << ")");
        EXPECT_TRUE(hud.Covers(p));
        Touch().PushDown(0, p);
        Step();
        EXPECT_FALSE(TheCannon().IsFingerDown());
        Touch().PushUp(0, p);
        Step(20);
        EXPECT_EQ(TheCannon().ShotsFired(), 0);
    }

    // Straight up through the goal circle, clear of the chain (at x 3).
    const eng::Vec3 cannon = TheCannon().GetTransform().Position();
    Touch().PushDown(0, ScreenOf({cannon.x, cannon.y + 3, 0}));
    Step(2);
    ASSERT_TRUE(TheCannon().IsFingerDown());
    LineOfSight& line = *TheCannon()._ballLineOfSight;
    const eng::Vec3 courseEnd = line.GetPositions().back();
    EXPECT_GT(ScreenOf(courseEnd).y, circle.max.y - 1) << "the course leaves through the top";
    const auto& dots = line._lineRenderer->Positions();
    ASSERT_GT(dots.size(), 2u);
    for (const eng::Vec3& d : dots)
        EXPECT_FALSE(hud.Covers(ScreenOf(d))) << "a dot under the HUD at y " << d.y;
    EXPECT_NEAR(ScreenOf(dots.back()).y, circle.min.y, 8.0f) << "the dots stop at the goal circle's edge";
    Touch().PushUp(0, ScreenOf({cannon.x, cannon.y + 3, 0}));
    Step();
}

// The HUD answers for a whole segment of the aiming line at once; the answer is the first
// step that a point by point test of the bar and the disc finds, for segments through, along
// and past both, with the bar turned and the circle grown as the pulse leaves them.
TEST_F(LevelPlay, TheHudsSegmentTestAgreesWithTheTestOfEveryStep) {
    Load(R"({"goalValue": "B_64", "startingQueue": ["B_2"], "track": "line"})");
    StartPlay();
    UserInterfaceManager& hud = Hud();
    ASSERT_TRUE(hud._topBar && hud._goalCircle);
    auto plain = [&hud](eng::Vec2 a, eng::Vec2 b, int steps) {
        const eng::UiBox c = hud._goalCircle->Owner().GetComponent<eng::UiRect>()->ScreenBounds();
        const eng::Vec2 centre{(c.min.x + c.max.x) * 0.5f, (c.min.y + c.max.y) * 0.5f};
        const float r = (c.max.x - c.min.x) * 0.5f;
        for (int k = 0; k <= steps; ++k) {
            const eng::Vec2 p = bt::LevelHud::StepPoint(a, b, k, steps);
            if (hud._topBar->ContainsScreenPoint(p) || (p - centre).LengthSquared() <= r * r) return k;
        }
        return -1;
    };
    for (int shape = 0; shape < 2; ++shape) {
        if (shape == 1) {
            hud._topBar->GetTransform().SetLocalRotation(eng::Quat::AxisAngle({0, 0, 1}, 3));
            hud._goalCircle->GetTransform().SetLocalScale({1.2f, 1.2f, 1});
        }
        const eng::UiBox bar = hud._topBar->ScreenBounds();
        const eng::UiBox c = hud._goalCircle->Owner().GetComponent<eng::UiRect>()->ScreenBounds();
        const eng::Vec2 centre{(c.min.x + c.max.x) * 0.5f, (c.min.y + c.max.y) * 0.5f};
        const float r = (c.max.x - c.min.x) * 0.5f, low = std::min(bar.min.y, c.min.y);
        struct Case {
            const char* name;
            eng::Vec2 a, b;
        };
        const Case cases[] = {
            {"up into the bar", {100, 200}, {100, bar.max.y + 50}},
            {"up into the circle", {centre.x, 200}, {centre.x, c.max.y + 50}},
            {"down out of the circle", centre, {centre.x, 200}},
            {"ending on the bar's lower edge", {300, 200}, {300, bar.min.y}},
            {"ending a pixel short of it", {300, 200}, {300, bar.min.y - 1}},
            {"grazing the circle's side", {c.max.x, 200}, {c.max.x, c.max.y}},
            {"a pixel wide of it", {c.max.x + 1, 200}, {c.max.x + 1, centre.y}},
            {"slanting across both", {0, low - 300}, {1080, bar.max.y}},
            {"along under the HUD", {0, low - 2}, {1080, low - 2}},
            {"well clear", {0, 300}, {1080, 900}},
            {"a single point in the circle", centre, centre},
            {"a steep ray past the circle", {centre.x + r + 40, 0}, {centre.x + r + 2, c.max.y}},
        };
        for (const Case& t : cases)
            for (int steps : {1, 7, 250}) {
                SCOPED_TRACE(testing::Message()
                             << "shape " << shape << ", " << t.name << ", " << steps << " steps");
                EXPECT_EQ(hud.FirstCoveredStep(t.a, t.b, steps), plain(t.a, t.b, steps));
                EXPECT_EQ(hud.FirstCoveredStep(t.a, t.b, steps),
                          hud.bt::LevelHud::FirstCoveredStep(t.a, t.b, steps));
            }
    }
    // Hidden, the HUD covers nothing.
    hud._HUD->SetActive(false);
    EXPECT_EQ(hud.FirstCoveredStep({100, 200}, {100, 5000}, 100), -1);
}

// The first centred-cannon level tells how aiming works there: a caption under the cannon
// from the start of play until the first shot leaves. Other levels show none.
TEST_F(LevelPlay, TheCentredCannonHintShowsUntilTheFirstShot) {
    Load(R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_8"], "track": "line", "centeredCannon": true,
             "centeredHint": true})");
    auto* hint = world.FindComponent<scenes::CenteredAimHint>();
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->Showing()) << "not behind the pre-level panel";
    StartPlay();
    Step(2);
    ASSERT_TRUE(hint->Showing());
    auto* label = hint->caption->GetComponent<eng::TextLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->Text().find("drag"), std::string::npos);
    EXPECT_LT(hint->caption->GetTransform().Position().y, TheCannon().GetTransform().Position().y);

    // A drag up and to the right, released: the shot leaves and the hint goes.
    Touch().PushDown(0, {500, 700});
    Step();
    Touch().PushMove(0, {560, 800});
    Step();
    Touch().PushUp(0, {560, 800});
    ASSERT_TRUE(StepUntil([&] { return TheCannon().ShotsFired() == 1; }, 40));
    Step(2);
    EXPECT_FALSE(hint->Showing());
    EXPECT_TRUE(hint->Ended());
}

TEST_F(LevelPlay, LevelsWithoutTheFlagShowNoCentredHint) {
    Load(R"({"goalValue": "B_64", "startingQueue": ["B_2"], "track": "line", "centeredCannon": true})");
    EXPECT_EQ(world.FindComponent<scenes::CenteredAimHint>(), nullptr);
}
