/*
 * Places children in a row through RowLayout and checks where they land in screen pixels. Each
 * test adds children, sets the layout up and then calls Arrange, because positions are worked out
 * during a world step and not by the setters. Screen y grows upwards, so the top padding comes off
 * 1060. Expected numbers follow from the row's edges, the padding, the spacing and the children's
 * 100 x 50 size.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Label.h"
#include "engine/ui/RowLayout.h"
#include "tests/engine/ui/UiTestUtil.h"

namespace eng {
namespace {

using test::ExpectNear;
using test::MakeCanvas;
using test::MakeRect;

// A 1000 x 200 row centred on a 1080 x 1920 screen: x 40..1040, y 860..1060.
struct RowLayoutTest : ::testing::Test {
    World world;
    Canvas& canvas = MakeCanvas(world);
    // Initialised from canvas, as layout is from row, so the order of these members matters.
    UiRect& row = MakeRect(world, canvas.GetTransform(),
                           {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 200}});
    RowLayout& layout = row.Owner().AddComponent<RowLayout>();
    std::vector<UiRect*> children;

    void AddChildren(int n, Vec2 pivot = {0.5f, 0.5f}) {
        for (int i = 0; i < n; ++i)
            children.push_back(
                &MakeRect(world, row.GetTransform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, pivot, {0, 0}, {100, 50}}));
    }
    void Arrange() { world.Step(test::kDt); }
};

TEST_F(RowLayoutTest, PlacesChildrenFromTheLeftWithPaddingAndSpacing) {
    AddChildren(3, {0.2f, 0.9f});  // the pivot must not change where they land
    layout.SetPadding({20, 20, 10, 10});
    layout.SetSpacing(10);
    layout.SetChildForceExpand(false, false);
    Arrange();
    // The row starts at 40 + 20 = 60 and each child adds its 100 plus 10 of spacing. The top is
    // 1060 - 10 = 1050, which puts the lower edges at 1000.
    const float lefts[] = {60, 170, 280};
    for (int i = 0; i < 3; ++i) {
        UiBox b = children[size_t(i)]->ScreenBounds();
        ExpectNear(b.min, {lefts[i], 1000}, 1e-3f, "child " + std::to_string(i));
        ExpectNear(b.max, {lefts[i] + 100, 1050}, 1e-3f, "child " + std::to_string(i));
    }
}

TEST_F(RowLayoutTest, AlignmentPlacesTheRowInTheFreeSpace) {
    AddChildren(3);
    layout.SetPadding({20, 20, 10, 10});
    layout.SetSpacing(10);
    layout.SetChildForceExpand(false, false);
    layout.SetChildAlignment(UiAlign::Center);
    Arrange();
    // Three children and two gaps take 320 of the 940 inside the padding. Centred on 540 that
    // gives 380..700, and 50 of height around 960 gives 935..985.
    ExpectNear(children[0]->ScreenBounds().min, {380, 935}, 1e-3f);
    ExpectNear(children[2]->ScreenBounds().max, {700, 985}, 1e-3f);
    layout.SetChildAlignment(UiAlign::BottomRight);
    Arrange();
    ExpectNear(children[2]->ScreenBounds().max, {1020, 920}, 1e-3f);
}

TEST_F(RowLayoutTest, ControlledSizesShareTheRow) {
    AddChildren(3);
    layout.SetPadding({20, 20, 10, 10});
    layout.SetSpacing(10);
    layout.SetControlChildSize(true, true);
    layout.SetChildForceExpand(true, true);
    Arrange();
    // The padding takes 40 and the two gaps 20 of the 1000, leaving 940 to share equally.
    const float w = 940.0f / 3;
    for (int i = 0; i < 3; ++i) {
        UiBox b = children[size_t(i)]->ScreenBounds();
        ExpectNear(b.min, {60 + i * (w + 10), 870}, 1e-2f, "child " + std::to_string(i));
        ExpectNear(b.max, {60 + i * (w + 10) + w, 1050}, 1e-2f, "child " + std::to_string(i));
    }
    // Arranging again changes nothing (no growth from frame to frame).
    Arrange();
    ExpectNear(children[2]->ScreenBounds().max, {1020, 1050}, 1e-2f);
}

TEST_F(RowLayoutTest, ExpandingWithoutControlWidensTheSlotsNotTheChildren) {
    AddChildren(2);
    layout.SetChildForceExpand(true, false);
    layout.SetChildAlignment(UiAlign::Top);
    Arrange();
    // Each slot is 500 wide; a 100-wide child sits in its middle.
    ExpectNear(children[0]->ScreenBounds().min, {240, 1010}, 1e-3f);
    // The second slot starts at 540 and leaves 400 free, half of it on each side, so the child
    // begins at 740.
    ExpectNear(children[1]->ScreenBounds().min, {740, 1010}, 1e-3f);
    ExpectNear(children[1]->Size(), {100, 50}, 1e-3f);
}

TEST_F(RowLayoutTest, NegativePaddingReachesPastTheEdges) {
    AddChildren(3);
    layout.SetPadding({-50, -50, 0, 0});
    layout.SetControlChildSize(true, false);
    layout.SetChildForceExpand(true, false);
    Arrange();
    // Negative padding adds to the width: 1000 + 50 + 50 = 1100, from -10 to 1090, split three
    // ways.
    EXPECT_NEAR(children[0]->ScreenBounds().min.x, -10, 1e-3f);
    EXPECT_NEAR(children[2]->ScreenBounds().max.x, 1090, 1e-3f);
    EXPECT_NEAR(children[0]->Size().x, 1100.0f / 3, 1e-2f);
}

TEST_F(RowLayoutTest, SkipsInactiveAndIgnoredChildrenAndStopsWhenDisabled) {
    AddChildren(3);
    layout.SetChildForceExpand(false, false);
    children[0]->Owner().SetActive(false);
    children[1]->SetIgnoreLayout(true);
    children[1]->SetAnchoredPosition({-300, 0});
    Arrange();
    // With one child inactive and one ignored, the third becomes the first in the row. The ignored
    // one stays where it was put, 300 left of the centre at 540.
    EXPECT_NEAR(children[2]->ScreenBounds().min.x, 40, 1e-3f);
    EXPECT_NEAR(children[1]->ScreenPosition().x, 240, 1e-3f);

    layout.SetEnabled(false);
    // Were the row still enabled, the returning child would take the first 100 units and push the
    // third from 40 to 140.
    children[0]->Owner().SetActive(true);
    Arrange();
    EXPECT_NEAR(children[2]->ScreenBounds().min.x, 40, 1e-3f) << "a disabled row keeps the last places";
}

TEST_F(RowLayoutTest, ControlledWidthWithoutExpandUsesALabelsTextWidth) {
    UiRect& r = MakeRect(world, row.GetTransform(), {});
    Label& label = r.Owner().AddComponent<Label>("PLAY", 40);
    layout.SetControlChildSize(true, false);
    layout.SetChildForceExpand(false, false);
    Arrange();
    // The rect was given no size of its own; the width comes from the text, since the layout
    // controls it and does not stretch it.
    EXPECT_NEAR(r.Size().x, label.GetFont().Width("PLAY", 40), 1e-3f);
}

}  // namespace
}  // namespace eng
