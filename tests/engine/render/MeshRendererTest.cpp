/*
 * Checks the world bounds a mesh renderer reports and the strip vertices it puts in the draw list.
 * Bounds are read straight from the renderer once its transform is set, with no step needed. Strip
 * vertices appear after a step, and the item's revision then tells whether they differ from those
 * of the frame before.
 */
#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/MeshRenderer.h"

namespace eng {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(MeshRenderer, BoundsFollowPositionAndLossyScale) {
    struct Case {
        const char* what;
        MeshKind kind;
        Vec2 size;
        Vec3 parentScale, localScale, position;
        float rotationZ;
        // extent is the full width and height, compared with the bounds' size, not half of it. A 2
        // by 1 quad turned 90 degrees gives 1 by 2, while a turned circle stays 1 by 1 and does
        // not grow to the 1.41 of a turned square.
        Vec3 center, extent;
    } cases[] = {
        {"unit ball", MeshKind::Circle, {1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, 0, {0, 0, 0}, {1, 1, 0}},
        {"bubble scaled by its parent",
         MeshKind::Circle,
         {1, 1},
         {0.8f, 0.8f, 1},
         {1, 1, 1},
         {2, -3, 0},
         0,
         {2, -3, 0},
         {0.8f, 0.8f, 0}},
        {"scaled twice",
         MeshKind::Circle,
         {1, 1},
         {2, 2, 2},
         {0.5f, 0.25f, 1},
         {0, 1, 0},
         0,
         {0, 1, 0},
         {1, 0.5f, 0}},
        {"negative scale still measures positive",
         MeshKind::Circle,
         {1, 1},
         {1, 1, 1},
         {-0.6f, 0.6f, 1},
         {0, 0, 0},
         0,
         {0, 0, 0},
         {0.6f, 0.6f, 0}},
        {"rotated ball keeps its size",
         MeshKind::Circle,
         {1, 1},
         {1, 1, 1},
         {1, 1, 1},
         {0, 0, 0},
         45,
         {0, 0, 0},
         {1, 1, 0}},
        {"quad", MeshKind::Quad, {2, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 0}, 0, {1, 1, 0}, {2, 1, 0}},
        {"quad turned a quarter",
         MeshKind::Sprite,
         {2, 1},
         {1, 1, 1},
         {1, 1, 1},
         {0, 0, 0},
         90,
         {0, 0, 0},
         {1, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        SceneObject& parent = world.CreateObject("parent");
        parent.GetTransform().SetLocalScale(c.parentScale);
        SceneObject& o = world.CreateObject("o", &parent.GetTransform());
        o.GetTransform().SetLocalScale(c.localScale);
        // Set in world units after parenting, so the centre is expected right here whatever the
        // parent's scale.
        o.GetTransform().SetPosition(c.position);
        o.GetTransform().SetEulerAngles({0, 0, c.rotationZ});
        auto& r = o.AddComponent<MeshRenderer>(c.kind, c.size);
        Bounds b = r.Bounds();
        ExpectNear(b.center, c.center);
        ExpectNear(b.size, c.extent);
    }
}

TEST(MeshRenderer, TrackStripBoundsCoverItsPointsAndWidth) {
    World world;
    SceneObject& o = world.CreateObject("track");
    o.GetTransform().SetPosition({1, 0, 0});
    auto& r = o.AddComponent<MeshRenderer>(MeshKind::TrackStrip);
    const Vec3 points[] = {{-2, 0, 0}, {0, 3, 0}, {2, 0, 0}};
    r.SetStripPoints(points);
    r.SetStripWidth(1.0f);
    Bounds b = r.Bounds();
    // The points are local: x from -2 to 2 becomes -1 to 3 with the object at 1, and half the
    // width on either side makes it -1.5 to 3.5. In y, 0 to 3 becomes -0.5 to 3.5.
    ExpectNear(b.Min(), {-1.5f, -0.5f, 0});
    ExpectNear(b.Max(), {3.5f, 3.5f, 0});
}

// The strip is placed in the world once; its items say by their revision whether it moved, so
// a renderer can keep what it built. Every change shows in the next frame's vertices.
TEST(MeshRenderer, TrackStripKeepsItsRevisionUntilItOrItsTransformChanges) {
    World world;
    SceneObject& o = world.CreateObject("track");
    auto& r = o.AddComponent<MeshRenderer>(MeshKind::TrackStrip);
    const Vec3 points[] = {{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}};
    r.SetStripPoints(points);
    r.SetStripWidth(1.0f);
    DrawList& list = world.System<DrawList>();
    // Returns a copy, since the next step builds the list anew. The check is an EXPECT because
    // ASSERT works only in functions returning void; a missing item then yields a default one and
    // no null access.
    auto frame = [&] {
        world.Step(1.0f / 60);
        const DrawItem* item = list.Find(r);
        EXPECT_NE(item, nullptr);
        return item ? *item : DrawItem{};
    };
    const DrawItem first = frame();
    EXPECT_NE(first.revision, 0u);
    EXPECT_EQ(frame().revision, first.revision);

    struct Step {
        const char* change;
        std::function<void()> apply;
        Vec3 firstPoint;
        float width;
    };
    const Vec3 moved[] = {{-1, 1, 0}, {1, 1, 0}};
    // The changes add up, so their order matters. After the move the first point is (-2, 2);
    // scaling by 2 gives (-2 * 2, 0 * 2 + 2) = (-4, 2) and width 2; the wider strip is 1.5 * 2 =
    // 3; the new point (-1, 1) lands at (-2, 4).
    const Step steps[] = {
        {"moved",
         [&] {
             o.GetTransform().SetPosition({0, 2, 0});
         },
         {-2, 2, 0},
         1.0f},
        {"scaled",
         [&] {
             o.GetTransform().SetLocalScale({2, 2, 2});
         },
         {-4, 2, 0},
         2.0f},
        {"wider", [&] { r.SetStripWidth(1.5f); }, {-4, 2, 0}, 3.0f},
        {"new points", [&] { r.SetStripPoints(moved); }, {-2, 4, 0}, 3.0f},
    };
    uint32_t revision = first.revision;
    for (const Step& step : steps) {
        step.apply();
        const DrawItem item = frame();
        // Compared with the step before and not with the first frame, so each change has to yield
        // a new revision of its own.
        EXPECT_NE(item.revision, revision) << step.change;
        revision = item.revision;
        std::span<const DrawVertex> v = list.Vertices(item);
        ASSERT_FALSE(v.empty()) << step.change;
        ExpectNear(v[0].position, step.firstPoint);
        EXPECT_FLOAT_EQ(v[0].width, step.width) << step.change;
        // A second frame with no change must keep the revision, or a renderer that caches by it
        // would rebuild for nothing.
        EXPECT_EQ(frame().revision, revision) << step.change << ", then still";
    }
}

}  // namespace
}  // namespace eng
