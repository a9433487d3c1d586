/*
 * Takes popups through showing, sliding, hiding and completing, and checks the state after single
 * frames. MakeHost builds the canvas and the Popups queue, Request queues a payload, and a
 * finished close writes "closed <text>" to events. The length given to Template picks the kind of
 * slide: negative for no animator, 0 for a state that is at its end from the start, otherwise
 * seconds. The popup counts its own checks of the animator, and a slide ends on those checks
 * rather than the moment the animation does.
 */
#include <gtest/gtest.h>

#include "tests/game/ui/PopupTestKit.h"

namespace popuptest {
namespace {

using korvo::PopupPriority;
using korvo::Popups;
using korvo::PopupTemplate;

// Adds nothing to PopupWorld; it gives these tests a suite name of their own.
class BasePopupTest : public PopupWorld {};

TEST_F(BasePopupTest, WithoutAnAnimatorAPopupShowsAndClosesAtOnce) {
    MakeHost(
        {PopupTemplate::Of<PopupA>(Template<PopupA>(-1)), PopupTemplate::Of<PopupB>(Template<PopupB>(-1))});
    PopupA* a = Request<PopupA>(PopupPriority::NORMAL, false, "a");
    // Less urgent than the popup on screen, so it waits in the queue until that one closes.
    PopupB* b = Request<PopupB>(PopupPriority::LOW, false, "b");
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(a->animating());
    a->hide();
    // Within the same call: hidden, completed, and the next one shown.
    EXPECT_FALSE(a->IsVisible());
    EXPECT_EQ(events, (std::vector<std::string>{"closed a"}));
    EXPECT_TRUE(b->IsVisible());
    // A request stays in the queue while its popup is on screen: a's has gone, b's is still
    // listed.
    EXPECT_EQ(Popups::QueueText(), "popuptest::PopupB");
}

TEST_F(BasePopupTest, ASlideCompletesOnlyOnTheSecondCheck) {
    // A state of no length is at its end from the start: the first check must not end it.
    MakeHost({PopupTemplate::Of<PopupA>(Template<PopupA>(0))});
    PopupA* a = Request<PopupA>(PopupPriority::NORMAL, false, "a");
    ASSERT_TRUE(a->animating());
    world.Step(kFrame);
    EXPECT_EQ(a->checkCounter(), 1);
    // The state already reads as finished here, yet the popup still counts as animating; ending on
    // this check would break the two-check rule.
    EXPECT_FLOAT_EQ(a->animNormalisedTime(), 1.0f);
    EXPECT_TRUE(a->animating());
    world.Step(kFrame);
    EXPECT_EQ(a->checkCounter(), 2);
    EXPECT_FALSE(a->animating());

    a->hide();
    // Sliding out follows the same rule, so the popup is still visible after one check and hidden
    // after the second.
    world.Step(kFrame);
    EXPECT_TRUE(a->IsVisible());
    world.Step(kFrame);
    EXPECT_FALSE(a->IsVisible());
    EXPECT_EQ(events, (std::vector<std::string>{"closed a"}));
}

TEST_F(BasePopupTest, AnInterruptedSlideTurnsAtTheMirroredTime) {
    // One-second states stepped by 0.1 s: each check reads one tenth more.
    MakeHost({PopupTemplate::Of<PopupA>(Template<PopupA>(1.0f))});
    PopupA* a = Request<PopupA>(PopupPriority::NORMAL, false, "a");
    // The first check reads 0, so the fourth reads 0.3.
    Steps(4, 0.1f);
    ASSERT_NEAR(a->animNormalisedTime(), 0.3f, 1e-4);
    a->hide();
    eng::Animator* anim = a->Owner().GetComponent<eng::Animator>();
    EXPECT_EQ(anim->CurrentStateName(), "OUT");
    // OUT starts at 1 - 0.3 = 0.7. IN at 0.3 and OUT at 0.7 are equally far from hidden, so the
    // popup turns round without a jump.
    EXPECT_NEAR(anim->NormalizedTime(), 0.7f, 1e-4);
    // The count starts over, so the slide-out needs two checks of its own.
    EXPECT_EQ(a->checkCounter(), 0);

    // A second hide while sliding out changes nothing.
    Steps(1, 0.1f);
    // Mirroring a second time, or starting OUT again, would move this value.
    const float before = anim->NormalizedTime();
    a->hide();
    EXPECT_FLOAT_EQ(anim->NormalizedTime(), before);
    EXPECT_EQ(anim->CurrentStateName(), "OUT");

    // Shown again while sliding out: IN from the mirror of the last check.
    const float lastCheck = a->animNormalisedTime();
    a->ShowNow(Popups::instance()->GetCurrentTask());
    EXPECT_EQ(anim->CurrentStateName(), "IN");
    EXPECT_NEAR(anim->NormalizedTime(), 1 - lastCheck, 1e-4);
}

TEST_F(BasePopupTest, ShowingAShownPopupAgainRestartsItsSlideIn) {
    MakeHost({PopupTemplate::Of<PopupA>(Template<PopupA>(0.1f))});
    PopupA* a = Request<PopupA>(PopupPriority::NORMAL, false, "a");
    ASSERT_TRUE(SettleShown(*a));
    a->ShowNow(Popups::instance()->GetCurrentTask());
    eng::Animator* anim = a->Owner().GetComponent<eng::Animator>();
    EXPECT_TRUE(a->animating());
    EXPECT_EQ(anim->CurrentStateName(), "IN");
    EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0.0f);
}

TEST_F(BasePopupTest, ASilentHideRunsItsCallbackOnceAndKeepsTheRequest) {
    MakeHost({PopupTemplate::Of<PopupA>(Template<PopupA>(0.1f))});
    PopupA* a = Request<PopupA>(PopupPriority::NORMAL, false, "a");
    ASSERT_TRUE(SettleShown(*a));
    int hidden = 0;
    // The callback takes the place of the request's completion: events stays empty and PopupA
    // remains queued, ready to be shown again.
    a->HideSilently([&] { ++hidden; });
    ASSERT_TRUE(SettleHidden(*a));
    // Extra frames after the popup is hidden, in which a repeated callback would show up in the
    // count.
    Steps(3);
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Popups::QueueText(), "popuptest::PopupA");

    a->ShowNow(Popups::instance()->GetCurrentTask());
    ASSERT_TRUE(SettleShown(*a));
    // An ordinary hide now completes the kept request. The count staying at 1 shows that the
    // silent callback was dropped after its run.
    a->hide();
    ASSERT_TRUE(SettleHidden(*a));
    EXPECT_EQ(events, (std::vector<std::string>{"closed a"}));
    EXPECT_EQ(hidden, 1);
}

TEST_F(BasePopupTest, HidingAHiddenPopupStartsNothing) {
    MakeHost({PopupTemplate::Of<PopupA>(Template<PopupA>(0.1f))});
    // Get hands out the popup without queuing a request, so the three closing calls below find
    // nothing on screen.
    PopupA* a = Popups::Get<PopupA>();
    int hidden = 0;
    a->HideSilently([&] { ++hidden; });
    a->AutoDismiss();
    a->dismissByBackButton();
    // Twenty frames are a third of a second, over three times the slide's 0.1 s, so a slide
    // started by mistake would have ended and run the callback.
    Steps(20);
    EXPECT_EQ(hidden, 0);
    EXPECT_FALSE(a->animating());
    // The next request closes normally and advances the queue.
    Request<PopupA>(PopupPriority::NORMAL, false, "a");
    ASSERT_TRUE(SettleShown(*a));
    a->hide();
    ASSERT_TRUE(SettleHidden(*a));
    EXPECT_EQ(events, (std::vector<std::string>{"closed a"}));
    EXPECT_FALSE(Popups::instance()->isThereAnyPopupShown());
}

TEST_F(BasePopupTest, ARequestWithoutAPayloadIsShownEmptyAndLogged) {
    MakeHost({PopupTemplate::Of<PopupA>(Template<PopupA>(-1))});
    PopupA* a = Popups::Get<PopupA>();
    a->AddToQueue(PopupPriority::NORMAL, false, nullptr);
    EXPECT_EQ(log.Count(eng::LogLevel::Error, "without a payload"), 1);
    EXPECT_TRUE(a->IsVisible());
    // The cast to Payload in TestPopup::OnDisplay yields null here, which it records as "?".
    EXPECT_EQ(a->displayed, (std::vector<std::string>{"?"}));
}

TEST_F(BasePopupTest, PopupsSlideWhileTheGameIsFrozen) {
    MakeHost({PopupTemplate::Of<PopupA>(Template<PopupA>(0.1f))});
    // Scaled time stops, but Template puts its animator on unscaled time. On scaled time the slide
    // would stand still and SettleShown would give up after its 300 frames.
    eng::Time::SetScale(0);
    PopupA* a = Request<PopupA>(PopupPriority::NORMAL, false, "a");
    EXPECT_TRUE(SettleShown(*a));
    a->hide();
    EXPECT_TRUE(SettleHidden(*a));
    EXPECT_EQ(events, (std::vector<std::string>{"closed a"}));
}

}  // namespace
}  // namespace popuptest
