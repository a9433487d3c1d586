#include <gtest/gtest.h>

#include "LevelPlayFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/audio/SoundManager.h"
#include "game/effects/FeedbackManager.h"
#include "game/effects/FloatingText.h"
#include "game/flow/LevelManager.h"
#include "game/gameplay/BlackHole.h"
#include "game/gameplay/Bubble.h"
#include "game/gameplay/TrackPathHolder.h"
#include "game/scenes/HoleWarning.h"

namespace {
// The chain's one bubble, where it stands now.
eng::Vec3 HeadPosition(BubbleQueue& q) {
    return q.GetAllBubbles().front()->GetTransform().Position();
}
}  // namespace

TEST_F(LevelPlay, SceneHoldsTheSharedObjectsAndTheLevel) {
    Load(R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_4", "B_4", "B_8"], "track": "line"})");
    eng::Camera* cam = eng::Camera::Main();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->OrthographicSize(), 9.6f);
    EXPECT_FLOAT_EQ(cam->GetTransform().Position().z, -10.0f);
    ASSERT_NE(dynamic_cast<CustomGameManager*>(GameManager::Instance()), nullptr);
    EXPECT_EQ(Manager().config.baseScore, content->config.baseScore);
    ASSERT_NE(LevelManager::Instance(), nullptr);
    EXPECT_EQ(LevelManager::Instance()->GetCurrentLevel(), Level());
    EXPECT_EQ(Queue().GetAllBubbles().size(), 4u);
    EXPECT_TRUE(Level()->HasStarted());
    EXPECT_EQ(Hud().CurrentScreen(), UserInterfaceManager::Screen::PreLevel);
    EXPECT_EQ(Hud().GoalText(), "64");
    // The black hole sits at the track's last point.
    ASSERT_NE(Level()->GetBlackHole(), nullptr);
    eng::Vec3 hole = Level()->GetBlackHole()->GetTransform().Position();
    EXPECT_NEAR(hole.x, -4.0f, 1e-4f);
    EXPECT_NEAR(hole.y, 2.0f, 1e-4f);
    // The side walls stand half a bubble outside the screen's edges.
    eng::SceneObject* right = world.Find("RightWall");
    ASSERT_NE(right, nullptr);
    EXPECT_NEAR(right->GetTransform().Position().x, 5.4f + 0.4f, 1e-4f);
    // The walls only reflect; the top and bottom are the open edges a shot leaves through.
    EXPECT_FALSE(right->CompareTag("Bounds"));
    EXPECT_FALSE(world.Find("LeftWall")->CompareTag("Bounds"));
    EXPECT_TRUE(world.Find("TopEdge")->CompareTag("Bounds"));
    EXPECT_TRUE(world.Find("BottomEdge")->CompareTag("Bounds"));
    EXPECT_NEAR(world.Find("TopEdge")->GetTransform().Position().y, 9.6f, 1e-4f);
    // The cannon stands a tenth of the screen above the bottom, and has loaded.
    EXPECT_NEAR(TheCannon().GetTransform().Position().y, -9.6f + 1.92f, 1e-4f);
    ASSERT_NE(TheCannon().LoadedBubble(), nullptr);
    EXPECT_FLOAT_EQ(TheCannon().BallDiameter(), TheCannon().LoadedBubble()->Diameter() * 0.65f);
}

// A window turned wide during a level: the backdrop grows to cover the wider view.
TEST_F(LevelPlay, TheBackdropCoversTheViewAfterTheScreenChangesShape) {
    Load(R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_4"], "track": "line"})");
    eng::SceneObject* bg = world.Find("Background");
    ASSERT_NE(bg, nullptr);
    auto* quad = bg->GetComponent<eng::MeshRenderer>();
    ASSERT_NE(quad, nullptr);
    eng::Camera::SetScreenSize(world, 1920, 1080);
    Step();
    const eng::Camera* cam = eng::Camera::Main();
    EXPECT_GE(quad->Size().x, cam->HalfWidth() * 2);
    EXPECT_GE(quad->Size().y, cam->HalfHeight() * 2);
}

TEST_F(LevelPlay, ReloadKeepsOneOfEachSurvivor) {
    Load(R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_4"], "track": "line"})");
    korvo::SoundManager* sound = korvo::SoundManager::instance();
    UserInterfaceManager* hud = UserInterfaceManager::Instance();
    LevelManager* levels = LevelManager::Instance();
    eng::LogCapture cap;
    LevelManager::Instance()->ReplayCurrentLevel();
    Step(3);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "second instance"), 0);
    EXPECT_EQ(korvo::SoundManager::instance(), sound);
    EXPECT_EQ(UserInterfaceManager::Instance(), hud);
    EXPECT_EQ(LevelManager::Instance(), levels);
    EXPECT_EQ(world.FindWithTag("MainCamera").size(), 1u);
    ASSERT_NE(Level(), nullptr);
    EXPECT_EQ(Queue().GetAllBubbles().size(), 2u);
}

// The whole road: the tap on the pre-level panel, one aimed shot, the merge into the goal,
// the goal bubble's removal, the empty chain's win and the win screen 1.5 s later.
TEST_F(LevelPlay, PlaysASmallLevelToAWin) {
    Load(R"({"goalValue": "B_8", "startingQueue": ["B_4"], "track": "line"})");
    StartPlay();
    ASSERT_EQ(TheCannon().LoadedBubble()->Type(), EBubbleType::B_4);  // lo = hi = B_4

    Release(ScreenOf(HeadPosition(Queue())));
    ASSERT_TRUE(StepUntil([&] { return TheCannon().ShotsFired() == 1; }, 30));
    EXPECT_EQ(CountPlays("BALL_FIRED"), 1);
    ASSERT_TRUE(StepUntil([&] { return Level()->MatchesMade() == 1; }, 120));
    EXPECT_EQ(Level()->Score(), 100);
    ASSERT_TRUE(StepUntil([&] { return !Level()->HasStarted(); }, 300));
    EXPECT_TRUE(Queue().WinningCondition());
    EXPECT_TRUE(Manager().isGameFinished);
    // The win screen comes 1.5 s (90 frames) after the win; the goal bonus lands before it.
    Step(89);
    EXPECT_NE(Hud().CurrentScreen(), UserInterfaceManager::Screen::Win);
    Step(1);
    EXPECT_EQ(Hud().CurrentScreen(), UserInterfaceManager::Screen::Win);
    EXPECT_EQ(Level()->Score(), 100 + content->config.goalBallValue);
    EXPECT_EQ(Hud().Score(), Level()->Score());
    const auto& events = GameEventsManager::Written();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[0].find("\"levelId\":\"Level1\""), std::string::npos);
    EXPECT_NE(events[1].find("\"completed\":true"), std::string::npos);
    EXPECT_NE(events[1].find("\"score\":300"), std::string::npos);
}

// The chain rolls into the black hole: the level is lost and the lose screen shows at once.
TEST_F(LevelPlay, PlaysASmallLevelToALoss) {
    content->config.queueSpeed = 2.0f;
    Load(R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_8", "B_2", "B_8"], "track": "line"})");
    StartPlay();
    // A shot into the chain that matches nothing on its side.
    Release(ScreenOf(Queue().GetAllBubbles().back()->GetTransform().Position()));
    ASSERT_TRUE(StepUntil([&] { return TheCannon().ShotsFired() == 1; }, 30));
    eng::LogCapture cap;
    ASSERT_TRUE(StepUntil([&] { return Manager().isGameFinished; }, 600));
    EXPECT_FALSE(Level()->HasStarted());
    // The lose screen once the chain has fallen in.
    Step(int(GameManager::LOSE_SCREEN_DELAY * 60) + 1);
    EXPECT_EQ(Hud().CurrentScreen(), UserInterfaceManager::Screen::Lose);
    EXPECT_EQ(cap.Count(eng::LogLevel::Info, "Game Over"), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Info, "BlackHole touched by Bubble"), 1);
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 0.0f);
    EXPECT_GT(Queue().GetAllBubbles().size(), 0u);
    const auto& events = GameEventsManager::Written();
    ASSERT_FALSE(events.empty());
    EXPECT_NE(events.back().find("\"completed\":false"), std::string::npos);
}

// The praise of a merge goes where it hides no bubble: clear of the track, whose course runs
// through the feedback canvas's own point here.
TEST_F(LevelPlay, PraiseIsPlacedOffTheTrack) {
    Load(R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_8"], "track": "line"})",
         R"({"bezier": [[6, 2.5], [4, 2.5], [-2, 2.5], [-4, 2.5]]})");
    StartPlay();
    FeedbackManager* fm = FeedbackManager::Instance();
    ASSERT_NE(fm, nullptr);
    eng::SceneObject* text = fm->GenerateTextFeedback("Awesome!", eng::Rgba::White());
    ASSERT_NE(text, nullptr);
    Step();
    const eng::Vec3 at = text->GetTransform().Position();
    const float halfHeight = FeedbackManager::TEXT_HEIGHT * 0.5f;
    // Over its whole life it rises: the box from its start up past the rise stays off y = 2.5.
    const auto* motion = text->GetComponent<FloatingText>();
    const bool below = at.y + halfHeight + motion->riseDistance < 2.5f - 0.5f;
    const bool above = at.y - halfHeight > 2.5f + 0.5f;
    EXPECT_TRUE(below || above) << "the praise at y " << at.y << " covers the track";
}

// As the head nears the hole the hole glows, the track's end turns red and a beat repeats;
// at the loss the chain falls into the hole before the lose screen.
TEST_F(LevelPlay, TheHoleWarnsAsTheHeadNearsItAndTheChainFallsIn) {
    Load(R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_8", "B_2"], "track": "line"})");
    StartPlay();
    auto* warning = Level()->Owner().GetComponent<scenes::HoleWarning>();
    ASSERT_NE(warning, nullptr);
    Step();
    EXPECT_FLOAT_EQ(warning->Danger(), 0.0f) << "the head starts far from the hole";
    EXPECT_EQ(CountPlays("DANGER"), 0);

    // Move the chain to within a unit and a half of the hole (the track is 10 long).
    const float length = Level()->TrackPath()->Length();
    float d = length - 1.5f;
    for (const eng::Ref<Bubble>& b : Queue().GetAllBubbles()) {
        b->UpdateDistanceCovered(d);
        d -= b->Diameter();
    }
    Step(2);
    EXPECT_GT(warning->Danger(), 0.5f);
    ASSERT_TRUE(warning->Glow() && warning->Tint());
    EXPECT_GT(warning->Glow()->GetMaterial().Color().a, 0.1f);
    EXPECT_GT(warning->Tint()->GetMaterial().Color().a, 0.25f);
    EXPECT_EQ(CountPlays("DANGER"), 1);
    Step(60);
    EXPECT_GE(CountPlays("DANGER"), 2) << "the beat repeats while the head stays near";

    ASSERT_TRUE(StepUntil([&] { return Manager().isGameFinished; }, 300));
    EXPECT_NE(Hud().CurrentScreen(), UserInterfaceManager::Screen::Lose) << "the panel waits for the fall";
    ASSERT_TRUE(StepUntil([&] { return Hud().CurrentScreen() == UserInterfaceManager::Screen::Lose; }, 90));
    const eng::Vec3 hole = Level()->TrackPath()->PointAt(length, eng::TrackPath::EndMode::Clamp);
    for (const eng::Ref<Bubble>& b : Queue().GetAllBubbles()) {
        ASSERT_TRUE(b);
        EXPECT_LT(b->GetTransform().LocalScale().x, 0.05f);
        const eng::Vec3 p = b->GetTransform().Position();
        EXPECT_LT(eng::Vec3::Distance({p.x, p.y, 0}, {hole.x, hole.y, 0}), 0.05f);
    }
}
