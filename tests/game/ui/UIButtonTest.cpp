/*
 * Follows a button from touch to click: the press shrinks it and plays a sound, the release starts
 * a short animation, and the click normally comes when that animation ends. The buttons of a world
 * share a record of the last touch, and a click too close to another button's touch is held back.
 * Starting a world counts as a touch too, so the tests let frames pass before the first press and
 * between separate taps. Touches are queued on the input and take effect in the next step.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/ui/UiImage.h"
#include "game/audio/SoundManager.h"
#include "game/ui/UIButton.h"
#include "tests/game/ui/PopupTestKit.h"

namespace popuptest {
namespace {

using korvo::SoundClipId;
using korvo::UIButton;

// Each clip is named after its id, and that name is what `Plays` later counts in the recorder.
std::vector<korvo::SoundClipEntry> ButtonSounds() {
    std::vector<korvo::SoundClipEntry> list;
    for (SoundClipId id :
         {SoundClipId::BUTTON_DOWN, SoundClipId::SOUND_BUTTON_OVER, SoundClipId::SOUND_BUTTON_OUT})
        list.push_back({id, eng::AudioClip::FromFloat(korvo::SoundClipIdName(id), 1000, 1,
                                                      std::vector<float>(100, 0.1f))});
    return list;
}

class UIButtonTest : public PopupWorld {
protected:
    UIButtonTest() {
        world.CreateObject("sound").AddComponent<korvo::SoundManager>(ButtonSounds());
        eng::SceneObject& c = world.CreateObject("Canvas");
        c.AddComponent<eng::UiScaler>();
        canvas = &c.AddComponent<eng::Canvas>();
        // Out of the touch guard that the start of the game counts as.
        Steps(15);
    }

    // Gives the button a box of 200 x 100 for touches to hit. Buttons that exist side by side in a
    // test are placed far enough apart that their boxes do not overlap, and each click is recorded
    // under the button's name.
    UIButton& MakeButton(const std::string& name, eng::Vec2 at) {
        eng::SceneObject& obj = world.CreateObject(name, &canvas->GetTransform());
        eng::UiRect& r = obj.AddComponent<eng::UiRect>();
        r.SetAnchoredPosition(at);
        r.SetSizeDelta({200, 100});
        obj.AddComponent<eng::UiImage>();
        UIButton& b = obj.AddComponent<UIButton>();
        b.onClick.Add([this, name] { clicks.push_back(name); });
        return b;
    }
    int Plays(SoundClipId id) {
        return world.System<eng::AudioSystem>().Recorder()->CountPlays(korvo::SoundClipIdName(id));
    }
    static float ScaleOf(UIButton& b) { return b.GetTransform().LocalScale().x; }
    // Queues the touch at the button's centre and steps once so that the button handles it.
    // Different finger numbers let two buttons be held at the same time.
    void Down(UIButton& b, int finger = 0) {
        input.PushDown(finger, CentreOf(b.Owner()));
        world.Step(kFrame);
    }
    void Up(UIButton& b, int finger = 0) {
        input.PushUp(finger, CentreOf(b.Owner()));
        world.Step(kFrame);
    }

    eng::Canvas* canvas = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(UIButtonTest, ATapClicksAtTheEndOfTheReleaseAnimationOrAtReleaseWhenAsked) {
    for (bool onRelease : {false, true}) {
        SCOPED_TRACE(onRelease);
        clicks.clear();
        // The first round's button stays on the canvas, so the second gets its own place and name.
        UIButton& b = MakeButton(onRelease ? "release" : "animated", {0, onRelease ? 300.0f : -300.0f});
        b.invokeOnlyOnRelease = onRelease;
        float scaleAtClick = 0;
        // Runs inside the click and so catches the scale at that moment. It refers to a local of
        // this round, so this button must not be tapped again in a later one.
        b.onClick.Add([&] { scaleAtClick = ScaleOf(b); });
        Down(b);
        EXPECT_FLOAT_EQ(ScaleOf(b), UIButton::DOWN_SCALE);
        EXPECT_EQ(UIButton::AnyButtonPressed(), &b);
        Up(b);
        EXPECT_EQ(UIButton::AnyButtonPressed(), nullptr);
        // With `invokeOnlyOnRelease` the click has already arrived in the frame of the release;
        // otherwise it is still waiting for the animation.
        EXPECT_EQ(clicks.size(), onRelease ? 1u : 0u);
        EXPECT_GT(b.timer, 0);
        // The release animation grows the picture from 0.95 towards 0.98.
        Steps(3);
        EXPECT_GT(ScaleOf(b), UIButton::DOWN_SCALE);
        EXPECT_LT(ScaleOf(b), 0.98f);
        Steps(4);
        EXPECT_EQ(b.timer, 0);
        // One click in both modes: a button that clicked at release does not click again when the
        // animation ends.
        EXPECT_EQ(clicks.size(), 1u);
        if (!onRelease) {
            // The animation heads for 0.98, so full size is set in a separate step, and that step
            // has to come before the listeners run.
            EXPECT_FLOAT_EQ(scaleAtClick, 1.0f) << "restored before the click";
        }
        // Lets the touch guard run out, or this round's tap would hold back the next button's
        // click.
        Steps(15);
    }
    EXPECT_EQ(Plays(SoundClipId::BUTTON_DOWN), 2);
    EXPECT_EQ(Plays(SoundClipId::SOUND_BUTTON_OUT), 2);
    // The "over" sound belongs to a press that slides off the button, which does not happen here.
    EXPECT_EQ(Plays(SoundClipId::SOUND_BUTTON_OVER), 0);
}

TEST_F(UIButtonTest, SlidingOffBeforeReleaseCancelsTheClick) {
    UIButton& b = MakeButton("b", {0, 0});
    Down(b);
    // A point well outside the button's box, with the finger still down.
    input.PushMove(0, {1000, 1800});
    world.Step(kFrame);
    EXPECT_FALSE(b.pointerInside);
    EXPECT_FLOAT_EQ(ScaleOf(b), UIButton::DOWN_SCALE) << "the pressed look stays until release";
    input.PushUp(0, {1000, 1800});
    world.Step(kFrame);
    // A cancelled press goes back to full size at once, without the release animation.
    EXPECT_FLOAT_EQ(ScaleOf(b), 1.0f);
    EXPECT_EQ(Plays(SoundClipId::SOUND_BUTTON_OVER), 1);
    // Long enough for a delayed click to show up if one had been started.
    Steps(20);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(Plays(SoundClipId::SOUND_BUTTON_OUT), 0);
}

TEST_F(UIButtonTest, ASecondButtonInTheSameBurstOfTouchesDoesNotClick) {
    for (bool guard : {true, false}) {
        SCOPED_TRACE(guard);
        clicks.clear();
        UIButton& a = MakeButton(guard ? "a1" : "a0", {-300, guard ? 300.0f : -300.0f});
        UIButton& b = MakeButton(guard ? "b1" : "b0", {300, guard ? 300.0f : -300.0f});
        // The flag belongs to the button being released: with it off, B clicks despite A's recent
        // touch.
        b.checkLastTouchTime = guard;
        Down(a, 0);
        Steps(5);  // 0.1 s after a's press
        Down(b, 1);
        Up(b, 1);
        // B's press does not take over the record during the burst, whether or not B obeys the
        // guard.
        EXPECT_EQ(UIButton::lastTouchButton(), &a);
        Steps(10);
        EXPECT_EQ(clicks, guard ? std::vector<std::string>{} : std::vector<std::string>{b.Owner().Name()});
        Up(a, 0);
        // A's own click arrives during these frames, which is why the list is emptied at the start
        // of a round.
        Steps(30);
    }
}

TEST_F(UIButtonTest, APressDuringTheReleaseAnimationOnlyCountsForTheTouchRecord) {
    UIButton& b = MakeButton("b", {0, 0});
    // Two different pictures, so the checks can tell the pressed look from the released one.
    b.imageDown = eng::TextureId{7};
    b.imageUP = eng::TextureId{3};
    Down(b);
    EXPECT_EQ(b.img->Texture(), eng::TextureId{7});
    Up(b);
    const float scale = ScaleOf(b);
    const int downSounds = Plays(SoundClipId::BUTTON_DOWN);
    input.PushDown(0, CentreOf(b.Owner()));
    world.Step(kFrame);
    EXPECT_EQ(UIButton::AnyButtonPressed(), nullptr);
    EXPECT_EQ(Plays(SoundClipId::BUTTON_DOWN), downSounds);
    // The pressed picture stays until the release animation has ended, and the second press does
    // not alter that.
    EXPECT_EQ(b.img->Texture(), eng::TextureId{7});
    EXPECT_GE(ScaleOf(b), scale) << "still growing back, not pressed down again";
    // The ignored press still resets the time of the last touch, so it does count for the guard.
    EXPECT_NEAR(UIButton::getTimeSinceLastUITouch(), 0, 1e-6);
    input.PushUp(0, CentreOf(b.Owner()));
    Steps(10);
    EXPECT_EQ(b.img->Texture(), eng::TextureId{3});
    EXPECT_FLOAT_EQ(ScaleOf(b), 1.0f);
}

TEST_F(UIButtonTest, DisablingDuringTheReleaseAnimationCancelsTheDelayedClick) {
    UIButton& b = MakeButton("b", {0, 0});
    Down(b);
    Up(b);
    ASSERT_GT(b.timer, 0);
    // The pointer has already left at this point, so disabling cannot rely on it and has to cancel
    // the running timer itself.
    ASSERT_FALSE(b.pointerInside) << "the release ends with the pointer leaving";
    b.SetEnabled(false);
    EXPECT_EQ(b.timer, 0);
    EXPECT_FLOAT_EQ(ScaleOf(b), 1.0f);
    b.SetEnabled(true);
    // Enabling the button again must not bring the cancelled click back.
    Steps(20);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UIButtonTest, WithoutSoundsOnlyTheClickSoundPlays) {
    UIButton& b = MakeButton("b", {0, 0});
    b.playSounds = false;
    Down(b);
    Up(b);
    Steps(20);
    // The second press slides off, the one case that would play the "over" sound.
    Down(b);
    input.PushMove(0, {1000, 1800});
    world.Step(kFrame);
    input.PushUp(0, {1000, 1800});
    world.Step(kFrame);
    EXPECT_EQ(Plays(SoundClipId::BUTTON_DOWN), 0);
    EXPECT_EQ(Plays(SoundClipId::SOUND_BUTTON_OVER), 0);
    // This sound comes with the click and ignores `playSounds`; the cancelled second press adds
    // none.
    EXPECT_EQ(Plays(SoundClipId::SOUND_BUTTON_OUT), 1);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(UIButtonTest, ButtonsStillAnswerWhileTheGameIsFrozen) {
    UIButton& b = MakeButton("b", {0, 0});
    // Scaled game time stands still from here, so the release animation has to run on unscaled
    // time for the click to arrive.
    eng::Time::SetScale(0);
    Down(b);
    Up(b);
    Steps(10);
    EXPECT_EQ(clicks.size(), 1u);
    Steps(15);
    Down(b);
    Up(b);
    Steps(10);
    EXPECT_EQ(clicks.size(), 2u) << "the touch guard runs out on real time";
}

// The next world in the same process (the next run of a level check, the next test) starts on
// a new clock: a press late on the old clock must not hold its buttons' clicks back.
TEST_F(UIButtonTest, ANewWorldStartsWithAQuietTouchRecord) {
    UIButton& old = MakeButton("old", {0, 0});
    // Moves the first clock 600 frames ahead. A touch time carried over from it would lie in the
    // future of the new world's clock.
    Steps(600);
    Down(old);
    Up(old);
    EXPECT_TRUE(UIButton::TouchInUse());
    {
        eng::World next;
        next.System<eng::AudioSystem>();
        eng::SceneObject& c = next.CreateObject("Canvas");
        c.AddComponent<eng::UiScaler>();
        eng::Canvas& nextCanvas = c.AddComponent<eng::Canvas>();
        eng::SceneObject& obj = next.CreateObject("new", &nextCanvas.GetTransform());
        obj.AddComponent<eng::UiRect>().SetSizeDelta({200, 100});
        obj.AddComponent<eng::UiImage>();
        int clicked = 0;
        obj.AddComponent<UIButton>().onClick.Add([&clicked] { ++clicked; });
        for (int i = 0; i < 15; ++i) next.Step(kFrame);  // past the guard its own start counts as
        EXPECT_FALSE(UIButton::TouchInUse());
        // Brings the button's screen box up to date before the tap point is read from it.
        next.System<eng::UiSystem>().Layout();
        const eng::UiBox b = obj.GetComponent<eng::UiRect>()->ScreenBounds();
        const eng::Vec2 at = b.Center();
        next.System<eng::TouchInput>().PushDown(0, at);
        next.Step(kFrame);
        next.System<eng::TouchInput>().PushUp(0, at);
        for (int i = 0; i < 10; ++i) next.Step(kFrame);
        EXPECT_EQ(clicked, 1);
    }
    // Leaving the inner world brings the first record back. The first clock has not moved
    // meanwhile, so its touch still counts as recent.
    EXPECT_TRUE(UIButton::TouchInUse()) << "the first world's record is its own";
}

TEST_F(UIButtonTest, TheTouchRecordHelpers) {
    // The curve is quadratic: halfway through, 0.03 × 0.5 × 0.5 = 0.0075, a quarter of the
    // distance.
    EXPECT_FLOAT_EQ(UIButton::ease(0, 0.03f, 0.5f), 0.0075f);
    UIButton& b = MakeButton("b", {0, 0});
    Down(b);
    EXPECT_TRUE(UIButton::TouchInUse());
    // Clears the pressed button and the touch time although the finger is still down.
    UIButton::ResetTouch();
    EXPECT_EQ(UIButton::AnyButtonPressed(), nullptr);
    EXPECT_EQ(UIButton::lastTouchTime(), 0);
    UIButton::resetLastTouch();
    EXPECT_EQ(UIButton::lastTouchButton(), nullptr);
    // Forgetting the last button also starts the guard afresh: the time is counted from this call,
    // which gives the 13 frames below.
    EXPECT_TRUE(UIButton::TouchInUse());
    Steps(13);
    EXPECT_FALSE(UIButton::TouchInUse());
    EXPECT_NEAR(UIButton::getTimeSinceLastUITouch(), 13 * kFrame, 1e-4);
    // Releases the finger that has been down since the start, so the test does not end with a
    // touch still held.
    Up(b);
}

}  // namespace
}  // namespace popuptest
