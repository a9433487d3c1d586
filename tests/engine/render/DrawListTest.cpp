/*
 * Checks the list of things to draw that a world builds when it steps. Tests set up renderers,
 * call Step, and read back the items with their vertices or text, so no pixels are needed. Items
 * come from renderers and from added sources, are sorted, and go to a backend if one is set. A
 * change to a renderer is therefore looked for after another step. The final test covers the
 * ambient colour kept by a world.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/TextLabel.h"

namespace eng {
namespace {

constexpr float kDt = 1.0f / 60;

struct DrawListTest : ::testing::Test {
    World world;
    // Initialised from world, so it must stay declared below it.
    DrawList& list = world.System<DrawList>();

    MeshRenderer& Ball(const char* name, Vec3 pos, Rgba color, int layer = 0, int order = 0) {
        SceneObject& o = world.CreateObject(name);
        o.GetTransform().SetPosition(pos);
        auto& r = o.AddComponent<MeshRenderer>(MeshKind::Circle, Vec2{1, 1}, Material("ball", color));
        r.SetSortingLayer(layer);
        r.SetSortingOrder(order);
        return r;
    }
};

TEST_F(DrawListTest, ABubbleAppearsWhereItStandsWithItsColour) {
    SceneObject& parent = world.CreateObject("chain");
    // The parent halves the drawn size, 1 * 0.5, but not the place: SetPosition takes world
    // coordinates, so the item is still expected at (1.5, -2).
    parent.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    SceneObject& o = world.CreateObject("bubble", &parent.GetTransform());
    o.GetTransform().SetPosition({1.5f, -2, 0});
    auto& r = o.AddComponent<MeshRenderer>(MeshKind::Circle, Vec2{1, 1},
                                           Material("ball", Rgba(0.9f, 0.1f, 0.2f, 1)));
    r.GetMaterial().SetFloat("_Brightness", 1.3f);
    world.Step(kDt);

    ASSERT_EQ(list.Items().size(), 1u);
    const DrawItem& item = list.Items()[0];
    EXPECT_EQ(item.kind, DrawKind::Circle);
    EXPECT_EQ(item.space, DrawSpace::World);
    EXPECT_EQ(item.source, r.Id());
    EXPECT_FLOAT_EQ(item.position.x, 1.5f);
    EXPECT_FLOAT_EQ(item.position.y, -2);
    EXPECT_FLOAT_EQ(item.size.x, 0.5f);
    EXPECT_EQ(item.color, Rgba(0.9f, 0.1f, 0.2f, 1));
    ASSERT_NE(item.material, nullptr);
    EXPECT_FLOAT_EQ(item.material->GetFloat("_Brightness"), 1.3f);

    // Moving it and changing its colour shows in the next frame's list.
    o.GetTransform().SetPosition({-1, 4, 0});
    r.GetMaterial().SetColor(Rgba(0, 1, 0, 1));
    world.Step(kDt);
    // Still one item: a step builds the list afresh and does not add to the last one.
    ASSERT_EQ(list.Items().size(), 1u);
    EXPECT_FLOAT_EQ(list.Items()[0].position.y, 4);
    EXPECT_EQ(list.Items()[0].color, Rgba(0, 1, 0, 1));
}

TEST_F(DrawListTest, SortsByLayerThenOrderThenFarthestFirst) {
    // Created out of drawing order, so creation order alone would fail. The layer decides first:
    // background leads in spite of order 10, and overlay is last in spite of -5. Within layer 1,
    // order 0 comes before 3, and a larger z is farther and drawn earlier, so back (2) precedes
    // front (-1). The twins tie on all three keys and keep the order they were made in.
    auto& front = Ball("front", {0, 0, -1}, Rgba::White(), 1, 0);
    auto& back = Ball("back", {0, 0, 2}, Rgba::White(), 1, 0);
    auto& overlay = Ball("overlay", {0, 0, 5}, Rgba::White(), 2, -5);
    auto& background = Ball("background", {0, 0, -5}, Rgba::White(), 0, 10);
    auto& raised = Ball("raised", {0, 0, 9}, Rgba::White(), 1, 3);
    auto& twinA = Ball("twinA", {0, 0, 0}, Rgba::White(), 1, 3);
    auto& twinB = Ball("twinB", {0, 0, 0}, Rgba::White(), 1, 3);
    world.Step(kDt);

    std::vector<uint64_t> expected = {background.Id(), back.Id(),  front.Id(),  raised.Id(),
                                      twinA.Id(),      twinB.Id(), overlay.Id()};
    std::vector<uint64_t> got;
    for (const DrawItem& item : list.Items()) got.push_back(item.source);
    EXPECT_EQ(got, expected);
}

TEST_F(DrawListTest, SkipsWhatIsHiddenInactiveDisabledOrDestroyed) {
    auto& shown = Ball("shown", {0, 0, 0}, Rgba::White());
    auto& hidden = Ball("hidden", {0, 0, 0}, Rgba::White());
    auto& inactive = Ball("inactive", {0, 0, 0}, Rgba::White());
    auto& disabled = Ball("disabled", {0, 0, 0}, Rgba::White());
    auto& doomed = Ball("doomed", {0, 0, 0}, Rgba::White());
    hidden.SetVisible(false);
    inactive.Owner().SetActive(false);
    disabled.SetEnabled(false);
    Destroy(doomed.Owner());
    world.Step(kDt);

    ASSERT_EQ(list.Items().size(), 1u);
    EXPECT_EQ(list.Items()[0].source, shown.Id());
    // Five were made and four remain: a hidden, inactive or disabled renderer stays registered,
    // while a destroyed one leaves.
    EXPECT_EQ(list.RegisteredCount(), 4u);

    // Switching the object on again is enough to bring its item back, with no new registration by
    // the caller.
    inactive.Owner().SetActive(true);
    world.Step(kDt);
    EXPECT_EQ(list.CountFrom(inactive), 1);
    EXPECT_EQ(list.Items().size(), 2u);
}

TEST_F(DrawListTest, LineCarriesItsPointsColoursAndTextureCoordinates) {
    auto& line = world.CreateObject("aim").AddComponent<LineRenderer>();
    // Makes the slots that SetPosition writes to; AddPosition below then appends a third point.
    line.SetPositionCount(2);
    line.SetPosition(0, {0, 0, 0});
    line.SetPosition(1, {0, 3, 0});
    line.AddPosition({4, 3, 0});
    line.SetStartColor(Rgba(1, 1, 1, 1));
    line.SetEndColor(Rgba(1, 1, 1, 0));
    line.SetWidth(0.2f);
    line.GetMaterial().SetTextureOffset({-0.5f, 0});
    EXPECT_EQ(line.GetPositionCount(), 3);
    EXPECT_EQ(line.GetPosition(2), (Vec3{4, 3, 0}));
    EXPECT_FLOAT_EQ(line.Length(), 7);
    world.Step(kDt);

    const DrawItem* item = list.Find(line);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, DrawKind::Line);
    EXPECT_EQ(item->textureOffset, (Vec2{-0.5f, 0}));
    auto v = list.Vertices(*item);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[1].position, (Vec3{0, 3, 0}));
    // u is the distance along the line in units: 3 at the corner, 3 + 4 = 7 at the end.
    EXPECT_FLOAT_EQ(v[1].u, 3);
    EXPECT_FLOAT_EQ(v[2].u, 7);
    EXPECT_FLOAT_EQ(v[0].color.a, 1);
    // Colour blends by that distance and not by point index: 3 / 7 of the way gives alpha 0.57,
    // where the index would give 0.5.
    EXPECT_NEAR(v[1].color.a, 1 - 3.0f / 7, 1e-5f);
    EXPECT_FLOAT_EQ(v[2].color.a, 0);
    EXPECT_FLOAT_EQ(v[0].width, 0.2f);

    // Emptied (as the aiming line's Reset does): nothing is drawn.
    line.SetPositionCount(0);
    world.Step(kDt);
    EXPECT_EQ(list.Find(line), nullptr);
}

TEST_F(DrawListTest, LinePositionOutsideTheListIsRefused) {
    LogCapture cap;
    auto& line = world.CreateObject("aim").AddComponent<LineRenderer>();
    line.SetPositionCount(1);
    line.SetPosition(3, {1, 1, 0});
    line.SetPosition(-1, {1, 1, 0});
    // Reading past the end yields a zero vector and a warning. With the two refused writes, which
    // do not grow the line, that makes three.
    EXPECT_EQ(line.GetPosition(5), Vec3{});
    EXPECT_EQ(line.GetPositionCount(), 1);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "LineRenderer"), 3);
}

TEST_F(DrawListTest, LocalSpaceLineFollowsItsTransform) {
    SceneObject& o = world.CreateObject("line");
    o.GetTransform().SetPosition({2, 0, 0});
    auto& line = o.AddComponent<LineRenderer>();
    // Points are now relative to the object: (0, 1) on an object at x = 2 comes out as (2, 1).
    line.SetUseWorldSpace(false);
    line.AddPosition({0, 0, 0});
    line.AddPosition({0, 1, 0});
    world.Step(kDt);
    auto v = list.Vertices(*list.Find(line));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1].position, (Vec3{2, 1, 0}));
}

TEST_F(DrawListTest, WorldTextCarriesItsStringColourAndHeight) {
    SceneObject& o = world.CreateObject("label");
    o.GetTransform().SetPosition({0, 2, 0});
    o.GetTransform().SetLocalScale({2, 2, 1});
    auto& label = o.AddComponent<TextLabel>("Great!", 0.5f);
    label.SetColor(Rgba(1, 0.8f, 0, 1));
    world.Step(kDt);
    const DrawItem* item = list.Find(label);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, DrawKind::Text);
    EXPECT_EQ(list.Text(*item), "Great!");
    // The label's height times the object's scale: 0.5 * 2.
    EXPECT_FLOAT_EQ(item->size.y, 1.0f);
    EXPECT_EQ(item->color, Rgba(1, 0.8f, 0, 1));

    label.SetText("");
    world.Step(kDt);
    EXPECT_EQ(list.Find(label), nullptr);
}

struct ScreenSource : DrawSource {
    void CollectDraws(DrawList& out) override {
        DrawItem item;
        item.kind = DrawKind::Quad;
        item.space = DrawSpace::Screen;
        // Far below the ball's layer of 50, so sorting by layer alone would put this item first.
        // Its place at the end shows that the space is compared before the layer.
        item.layer = -100;
        item.position = {540, 960, 0};
        out.Add(item);
    }
};

// Draws nothing; it records how often it was called and how many items the finished list held.
struct CountingBackend : RenderBackend {
    int frames = 0;
    size_t lastCount = 0;
    void Render(World&, const DrawList& l) override {
        ++frames;
        lastCount = l.Items().size();
    }
};

TEST_F(DrawListTest, ScreenItemsComeAfterWorldItemsAndTheBackendGetsTheList) {
    Ball("ball", {0, 0, 0}, Rgba::White(), 50);
    ScreenSource screen;
    CountingBackend backend;
    // The list is given the addresses of locals, while the world belongs to the fixture and
    // outlives them, so both are taken out again before the test ends.
    list.AddSource(&screen);
    list.SetBackend(&backend);
    world.Step(kDt);
    ASSERT_EQ(list.Items().size(), 2u);
    EXPECT_EQ(list.Items()[0].space, DrawSpace::World);
    EXPECT_EQ(list.Items()[1].space, DrawSpace::Screen);
    EXPECT_EQ(backend.frames, 1);
    EXPECT_EQ(backend.lastCount, 2u);

    list.RemoveSource(&screen);
    list.SetBackend(nullptr);
    world.Step(kDt);
    EXPECT_EQ(list.Items().size(), 1u);
    // The step without a backend still built the list, but the old backend was not called again.
    EXPECT_EQ(backend.frames, 1);
}

TEST(SceneLighting, AmbientColourIsKeptPerWorld) {
    World world;
    auto& lighting = world.System<SceneLighting>();
    EXPECT_EQ(lighting.AmbientColor(), SceneLighting::kDefaultAmbient);
    lighting.SetAmbientColor(Rgba::Black());
    // Fetched anew: System gives back the same instance for the same world, so the colour set
    // above is still there.
    EXPECT_EQ(world.System<SceneLighting>().AmbientColor(), Rgba::Black());
    World other;
    EXPECT_EQ(other.System<SceneLighting>().AmbientColor(), SceneLighting::kDefaultAmbient);
}

}  // namespace
}  // namespace eng
