/*
 * Feeds touches into TouchInput, steps the world and checks which objects hear which pointer
 * events, in what order. Pushed touches wait for the next step, which is when handlers are called
 * and the finger's isOverGui is set; IsOverGui and HitTest can be asked at any moment. Events are
 * recorded as words in a shared log, so the order across objects is checked as well as the events.
 * On the 1080 x 1920 screen canvas units equal pixels, so finger positions and rectangles can be
 * compared directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/TouchInput.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"
#include "tests/engine/ui/UiTestUtil.h"

namespace eng {
namespace {

using test::kDt;
using test::MakeCanvas;
using test::MakeRect;

// Writes every pointer event of its object into a shared log, prefixed with its name.
class Probe : public Component, public PointerHandler {
public:
    // The log is kept by reference, so several probes and the button callbacks write into one
    // sequence.
    Probe(std::vector<std::string>& log, std::string name) : _log(log), _name(std::move(name)) {}
    void OnPointerDown(const PointerEvent&) override { _log.push_back(_name + " down"); }
    void OnPointerUp(const PointerEvent&) override { _log.push_back(_name + " up"); }
    void OnPointerEnter(const PointerEvent&) override { _log.push_back(_name + " enter"); }
    void OnPointerExit(const PointerEvent&) override { _log.push_back(_name + " exit"); }
    void OnPointerClick(const PointerEvent&) override { _log.push_back(_name + " click"); }

private:
    std::vector<std::string>& _log;
    std::string _name;
};

struct PointerTest : ::testing::Test {
    World world;
    // input and canvas are both taken from world, which therefore has to be declared before them.
    TouchInput& input = world.System<TouchInput>();
    Canvas& canvas = MakeCanvas(world);
    std::vector<std::string> log;

    // A 200 x 100 button centred at `at` (screen pixels on 1080 x 1920).
    Button& MakeButton(Vec2 at, Transform* parent = nullptr, bool withImage = true) {
        // The anchors are at the parent's lower left corner and the pivot is the centre, so under
        // another parent `at` counts from that parent's corner.
        UiRect& r = MakeRect(world, parent ? *parent : canvas.GetTransform(),
                             {{0, 0}, {0, 0}, {0.5f, 0.5f}, at, {200, 100}}, "Button");
        if (withImage) r.Owner().AddComponent<UiImage>();
        Button& b = r.Owner().AddComponent<Button>();
        // The words carry no button name, and entering is not recorded at all. A test with two
        // buttons must tell them apart by other means, such as IsPressed.
        b.OnClick().Add([this] { log.push_back("click"); });
        b.OnDown().Add([this] { log.push_back("down"); });
        b.OnUp().Add([this] { log.push_back("up"); });
        b.OnExit().Add([this] { log.push_back("exit"); });
        return b;
    }
    // Empties the log as it hands it over, so each check sees the events since the one before.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
};

TEST_F(PointerTest, TapOnAButtonClicksOnRelease) {
    Button& b = MakeButton({540, 960});
    input.PushDown(0, {560, 970});
    world.Step(test::kDt);
    EXPECT_EQ(Take(), (std::vector<std::string>{"down"}));
    EXPECT_TRUE(b.IsPressed());
    input.PushUp(0, {560, 975});
    world.Step(test::kDt);
    // The release reaches the button before its click, and the exit comes last because a lifted
    // finger is over nothing.
    EXPECT_EQ(Take(), (std::vector<std::string>{"up", "click", "exit"}));
    EXPECT_FALSE(b.IsPressed());
}

TEST_F(PointerTest, SlidingOffLeavesAndReleasingOutsideDoesNotClick) {
    Button& b = MakeButton({540, 960});
    input.PushDown(0, {540, 960});
    world.Step(test::kDt);
    input.PushMove(0, {900, 960});
    world.Step(test::kDt);
    EXPECT_EQ(Take(), (std::vector<std::string>{"down", "exit"}));
    // Leaving ends the pressed state but not the press: the button still gets the "up" of a
    // release far outside it.
    EXPECT_FALSE(b.IsPressed());
    input.PushUp(0, {900, 960});
    world.Step(test::kDt);
    EXPECT_EQ(Take(), (std::vector<std::string>{"up"})) << "no click, and no second exit";

    // Sliding back on before the release still clicks: the press belongs to this button.
    input.PushDown(0, {540, 960});
    world.Step(test::kDt);
    input.PushMove(0, {900, 960});
    world.Step(test::kDt);
    input.PushMove(0, {545, 960});
    world.Step(test::kDt);
    input.PushUp(0, {545, 960});
    world.Step(test::kDt);
    // The up and click after the first exit show that the button kept the press while the finger
    // was away. Re-entering leaves no word in the log.
    EXPECT_EQ(Take(), (std::vector<std::string>{"down", "exit", "up", "click", "exit"}));
}

TEST_F(PointerTest, PressOutsideThenReleaseOnTheButtonDoesNotClick) {
    MakeButton({540, 960});
    input.PushDown(0, {100, 100});
    world.Step(test::kDt);
    input.PushMove(0, {540, 960});
    world.Step(test::kDt);
    input.PushUp(0, {540, 960});
    world.Step(test::kDt);
    // The press went to no button, so the release brings neither up nor click here; the exit is
    // the finger lifting off.
    EXPECT_EQ(Take(), (std::vector<std::string>{"exit"})) << "entering and leaving is all that happened";
}

TEST_F(PointerTest, ButtonThatIsNotInteractableRunsNothingButStillStopsThePointer) {
    Button& b = MakeButton({540, 960});
    b.SetInteractable(false);
    input.PushDown(0, {540, 960});
    world.Step(test::kDt);
    // A button that is switched off still counts as interface, so touches on it do not fall
    // through to what is behind.
    EXPECT_TRUE(input.FindFinger(0)->isOverGui);
    input.PushUp(0, {540, 960});
    world.Step(test::kDt);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(b.Click());

    // Turned off mid-press: the release clicks nothing even once it is back on.
    b.SetInteractable(true);
    input.PushDown(0, {540, 960});
    world.Step(test::kDt);
    // Both calls fall between two steps, so no frame sees the button switched off. The press must
    // be dropped by the call itself and must not come back when the button is switched on again.
    b.SetInteractable(false);
    b.SetInteractable(true);
    input.PushUp(0, {540, 960});
    world.Step(test::kDt);
    EXPECT_EQ(Take(), (std::vector<std::string>{"down", "exit"})) << "no up and no click for a dropped press";
}

TEST_F(PointerTest, FingerOverARaycastTargetCountsAsOverTheInterface) {
    UiImage& panel = MakeRect(world, canvas.GetTransform(), {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {500, 500}})
                         .Owner()
                         .AddComponent<UiImage>();
    // Asked before the first step: the answer does not depend on a frame having run.
    EXPECT_TRUE(input.IsOverGui({100, 100}));
    EXPECT_FALSE(input.IsOverGui({800, 800}));
    input.PushDown(0, {100, 100});
    // Two fingers in one frame get separate answers, one for the panel and one for the bare
    // screen.
    input.PushDown(1, {800, 800});
    world.Step(test::kDt);
    EXPECT_TRUE(input.FindFinger(0)->isOverGui);
    EXPECT_TRUE(input.FindFinger(0)->startedOverGui);
    EXPECT_FALSE(input.FindFinger(1)->isOverGui);

    // What does not stop pointers: an image that is not a target, a hidden panel, a
    // disabled canvas.
    panel.SetRaycastTarget(false);
    // These queries follow each change without a step, and each setting is restored before the
    // next is tried, so every answer has a single cause.
    EXPECT_FALSE(input.IsOverGui({100, 100}));
    panel.SetRaycastTarget(true);
    panel.Owner().SetActive(false);
    EXPECT_FALSE(input.IsOverGui({100, 100}));
    panel.Owner().SetActive(true);
    canvas.SetEnabled(false);
    EXPECT_FALSE(input.IsOverGui({100, 100}));
}

TEST_F(PointerTest, TopmostHitAloneHearsThePointer) {
    Canvas& popupCanvas = MakeCanvas(world, "Popups", 10);
    Button& under = MakeButton({540, 960});
    Button& sibling = MakeButton({540, 960});  // later sibling: drawn above `under`
    UiRect& veil = MakeRect(world, popupCanvas.GetTransform(), {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {300, 300}});
    // A fully transparent image still catches pointers: being hit depends on the raycast flag and
    // not on the colour.
    veil.Owner().AddComponent<UiImage>(Rgba::Clear());
    veil.Owner().AddComponent<Probe>(log, "veil");

    EXPECT_EQ(world.System<UiSystem>().HitTest({540, 960}), &sibling.Owner());
    EXPECT_EQ(world.System<UiSystem>().HitTest({100, 100}), &veil.Owner()) << "the higher canvas wins";
    input.PushDown(0, {540, 960});
    world.Step(test::kDt);
    input.PushUp(0, {540, 960});
    world.Step(test::kDt);
    // Both buttons would write the same words, so a single set of them shows that one button alone
    // heard the tap.
    EXPECT_EQ(Take(), (std::vector<std::string>{"down", "up", "click", "exit"}));
    EXPECT_FALSE(under.IsPressed());

    input.PushDown(0, {100, 100});
    world.Step(test::kDt);
    input.PushUp(0, {100, 100});
    world.Step(test::kDt);
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"veil enter", "veil down", "veil up", "veil click", "veil exit"}));
}

TEST_F(PointerTest, HitOnAChildGoesToTheNearestHandlerAbove) {
    Button& b = MakeButton({540, 960});
    UiRect& icon = MakeRect(world, b.GetTransform(), {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {40, 40}}, "Icon");
    icon.Owner().AddComponent<UiImage>();
    // The button's lower left corner is at (440, 910), so the icon covers 440..480 by 910..950.
    // The hit is the icon, but it has no handler, and the events climb to the button.
    EXPECT_EQ(world.System<UiSystem>().HitTest({445, 915}), &icon.Owner());
    input.PushDown(0, {445, 915});
    world.Step(test::kDt);
    input.PushUp(0, {445, 915});
    world.Step(test::kDt);
    EXPECT_EQ(Take(), (std::vector<std::string>{"down", "up", "click", "exit"}));
}

TEST_F(PointerTest, ButtonWithoutAnImageStillStopsPointersOverItsRectangle) {
    MakeButton({540, 960}, nullptr, false);
    // The button covers x 440..640 and y 910..1010: (620, 1000) is just inside and x 660 is past
    // its right edge.
    EXPECT_TRUE(input.IsOverGui({620, 1000}));
    EXPECT_FALSE(input.IsOverGui({660, 960}));
}

TEST_F(PointerTest, ReleasingAButtonThatWasDeactivatedMidPressClicksNothing) {
    Button& b = MakeButton({540, 960});
    input.PushDown(0, {540, 960});
    world.Step(test::kDt);
    b.Owner().SetActive(false);
    input.PushUp(0, {540, 960});
    world.Step(test::kDt);
    // An inactive object is told nothing more about its press, not even the up or the exit.
    EXPECT_EQ(Take(), (std::vector<std::string>{"down"}));
}

TEST_F(PointerTest, PressedButtonTintsItsImage) {
    Button& b = MakeButton({540, 960});
    UiImage* img = b.Owner().GetComponent<UiImage>();
    b.SetTints(Rgba::White(), {0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 0.25f});
    input.PushDown(0, {540, 960});
    world.Step(test::kDt);
    EXPECT_EQ(img->Tint(), Rgba(0.5f, 0.5f, 0.5f, 1));
    input.PushUp(0, {540, 960});
    world.Step(test::kDt);
    EXPECT_EQ(img->Tint(), Rgba::White());
    b.SetInteractable(false);
    // The disabled tint is applied by the call itself; no step runs in between.
    EXPECT_EQ(img->Tint(), Rgba(1, 1, 1, 0.25f));
}

// The layout pass runs only after a change mark, a finger's answer is kept for its frame, and
// rects and canvases keep what they found between frames: a held finger must still see, the
// frame after, each kind of change that moves, hides or shows what is under it.
TEST(PointerChangeTest, AHeldFingerSeesTheNextFrameWhatChangedUnderIt) {
    // The scene: a holder (500 x 500 at the bottom left) that the panel fills, a bare rect
    // over 600..800, and an object without a rect at the centre that a filling image is under.
    struct Scene {
        Canvas& canvas;
        UiRect& holder;
        UiImage& panel;
        UiRect& bare;
        SceneObject& loose;
    };
    // Every change has to flip the answer: the checks after it expect the opposite of overBefore.
    struct Case {
        const char* name;
        Vec2 finger;
        bool overBefore;
        std::function<void(World&, Scene&)> change;
    };
    // The finger at 400 is inside the 500-wide holder. Halving the screen, doubling the reference
    // or scaling the holder by 0.5 all bring its edge to 250, and the new size delta brings it to
    // 300. The loose object's rect covers 490..590 by 910..1010 around the centre, which takes in
    // (560, 980).
    const Case cases[] = {
        {"the holder shrinks",
         {400, 400},
         true,
         [](World&, Scene& s) {
             s.holder.SetSizeDelta({300, 300});
         }},
        {"the screen shrinks",
         {400, 400},
         true,
         [](World& w, Scene&) { Camera::SetScreenSize(w, 540, 960); }},
        {"the scaler's reference grows",
         {400, 400},
         true,
         [](World&, Scene& s) {
             s.canvas.Owner().GetComponent<UiScaler>()->SetReferenceResolution({2160, 3840});
         }},
        {"the holder is scaled down",
         {400, 400},
         true,
         [](World&, Scene& s) {
             s.holder.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
         }},
        {"the panel stops being a target",
         {400, 400},
         true,
         [](World&, Scene& s) { s.panel.SetRaycastTarget(false); }},
        {"the panel is hidden", {400, 400}, true, [](World&, Scene& s) { s.panel.Owner().SetActive(false); }},
        {"the bare rect becomes a button",
         {700, 700},
         false,
         [](World&, Scene& s) { s.bare.Owner().AddComponent<Button>(); }},
        {"the loose object gets a rect",
         {560, 980},
         false,
         [](World&, Scene& s) {
             s.loose.AddComponent<UiRect>().SetSizeDelta({100, 100});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case, so nothing remembered from one change can answer for the
        // next.
        World world;
        TouchInput& input = world.System<TouchInput>();
        Canvas& canvas = MakeCanvas(world);
        UiRect& holder = MakeRect(world, canvas.GetTransform(), {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {500, 500}});
        SceneObject& panelObj = world.CreateObject("Panel", &holder.GetTransform());
        panelObj.AddComponent<UiRect>().Stretch();
        UiImage& panel = panelObj.AddComponent<UiImage>();
        UiRect& bare =
            MakeRect(world, canvas.GetTransform(), {{0, 0}, {0, 0}, {0, 0}, {600, 600}, {200, 200}});
        SceneObject& loose = world.CreateObject("Loose", &canvas.GetTransform());
        SceneObject& fill = world.CreateObject("Fill", &loose.GetTransform());
        fill.AddComponent<UiRect>().Stretch();
        fill.AddComponent<UiImage>();
        Scene scene{canvas, holder, panel, bare, loose};
        std::vector<std::string> log;
        panelObj.AddComponent<Probe>(log, "panel");
        // A probe hears events but does not make its rectangle a target, so the bare rect stays
        // silent until it gets its button.
        bare.Owner().AddComponent<Probe>(log, "bare");
        fill.AddComponent<Probe>(log, "fill");

        input.PushDown(0, c.finger);
        world.Step(kDt);
        // The second step holds the finger still with nothing changed, so that remembered answers
        // are in use when the change comes.
        world.Step(kDt);
        ASSERT_EQ(input.FindFinger(0)->isOverGui, c.overBefore);
        // Drops the enter and down of the press, leaving what the change itself causes.
        log.clear();
        c.change(world, scene);
        world.Step(kDt);
        EXPECT_EQ(input.FindFinger(0)->isOverGui, !c.overBefore);
        EXPECT_EQ(world.System<UiSystem>().HitTest(c.finger) != nullptr, !c.overBefore);
        // The pointer routing hears it in the same frame as the touch input; a hidden object
        // hears nothing.
        std::vector<std::string> heard{c.overBefore       ? "panel exit"
                                       : c.finger.x > 600 ? "bare enter"
                                                          : "fill enter"};
        if (!panelObj.ActiveSelf()) heard.clear();
        EXPECT_EQ(log, heard);
    }
}

}  // namespace
}  // namespace eng
