/*
 * Checks Raycast against small scenes of sphere and box colliders whose hit points can be worked
 * out by hand. The fixture owns a World, its helpers place colliders in it, and each test casts
 * rays and reads back the collider, point and distance. Raycast is given no world, so the tests
 * rely on it querying the fixture's one. ASSERT_TRUE guards the casts that should hit, because it
 * leaves the test before hit.collider is dereferenced after a miss.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/SphereCollider.h"

namespace eng {
namespace {

// TEST_F builds a new fixture for each test, so colliders from one test cannot block the rays of
// another.
class RaycastWorld : public ::testing::Test {
protected:
    World world;
    SceneObject& Sphere(const char* name, Vec3 pos, float r) {
        SceneObject& o = world.CreateObject(name);
        o.GetTransform().SetPosition(pos);
        o.AddComponent<SphereCollider>(r);
        return o;
    }
    // The size is the full edge length, not the half: height 1 at y = 20 puts the lower face at
    // 19.5.
    SceneObject& Box(const char* name, Vec3 pos, Vec3 size) {
        SceneObject& o = world.CreateObject(name);
        o.GetTransform().SetPosition(pos);
        o.AddComponent<BoxCollider>(size);
        return o;
    }
};

TEST_F(RaycastWorld, ReportsTheNearestColliderAndItsHitPoint) {
    // The farther sphere is created first, so returning the first collider found would fail the
    // test.
    Sphere("Far", {0, 9, 0}, 0.5f);
    Sphere("Near", {0.2f, 4, 0}, 0.5f);
    Box("Wall", {0, 20, 0}, {10, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Raycast({0, 0, 0}, {0, 3, 0}, hit));  // the direction need not be a unit vector
    EXPECT_EQ(hit.collider->Owner().Name(), "Near");
    // The ray passes 0.2 beside the centre, so it enters half a chord below it: 4 - sqrt(0.5² -
    // 0.2²) ≈ 3.542. The distance must equal this too, in world units and not in multiples of the
    // length-3 direction.
    float expectedY = 4 - std::sqrt(0.25f - 0.04f);
    EXPECT_NEAR(hit.point.x, 0, 1e-5f);
    EXPECT_NEAR(hit.point.y, expectedY, 1e-5f);
    EXPECT_NEAR(hit.distance, expectedY, 1e-5f);
    EXPECT_NEAR(hit.normal.Length(), 1, 1e-5f);

    // Unlimited length: far beyond anything on screen.
    ASSERT_TRUE(Raycast({3, 0, 0}, {0, 1, 0}, hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "Wall");
    EXPECT_NEAR(hit.point.y, 19.5f, 1e-5f);
    // The wall spans x from -5 to 5, so a ray at x = 6 passes it.
    EXPECT_FALSE(Raycast({6, 0, 0}, {0, 1, 0}, hit));
}

TEST_F(RaycastWorld, ColliderHoldingTheOriginIsSkipped) {
    Sphere("Shot", {0, 0, 0}, 1);
    Sphere("Next", {3, 0, 0}, 0.5f);
    Box("Edge", {-5, 0, 0}, {1, 100, 100});
    RaycastHit hit;
    ASSERT_TRUE(Raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "Next");
    EXPECT_NEAR(hit.point.x, 2.5f, 1e-5f);

    // Cast again from the hit point on the edge, reflected: the edge itself is not hit.
    ASSERT_TRUE(Raycast({0.5f, 0, 0}, {-1, 0, 0}, hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "Edge");
    // Copied out because the next cast writes its result into the same hit. The point lies on the
    // box face at x = -5 + 0.5 = -4.5.
    Vec3 from = hit.point;
    ASSERT_TRUE(Raycast(from, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "Shot");
    EXPECT_NEAR(hit.point.x, -1, 1e-5f);
}

TEST_F(RaycastWorld, MasksInactiveCollidersAndBadDirections) {
    SceneObject& a = Sphere("A", {0, 2, 0}, 0.5f);
    SceneObject& b = Sphere("B", {0, 4, 0}, 0.5f);
    b.GetComponent<Collider>()->SetLayer(5);
    RaycastHit hit;
    // The mask holds one bit per layer. A is nearer but not on layer 5, so the ray goes through it
    // to B.
    ASSERT_TRUE(Raycast({0, 0, 0}, {0, 1, 0}, hit, 1u << 5));
    EXPECT_EQ(hit.collider->Owner().Name(), "B");

    a.SetActive(false);
    ASSERT_TRUE(Raycast({0, 0, 0}, {0, 1, 0}, hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "B");
    // B stays disabled for the rest of the test, leaving A as the only candidate below.
    b.GetComponent<Collider>()->SetEnabled(false);
    EXPECT_FALSE(Raycast({0, 0, 0}, {0, 1, 0}, hit));

    // The unseen layer is passed over unless the mask names it.
    a.SetActive(true);
    a.GetComponent<Collider>()->SetLayer(kUnseenByRaysLayer);
    EXPECT_FALSE(Raycast({0, 0, 0}, {0, 1, 0}, hit));
    ASSERT_TRUE(Raycast({0, 0, 0}, {0, 1, 0}, hit, kAllLayers));
    EXPECT_EQ(hit.collider->Owner().Name(), "A");

    EXPECT_FALSE(Raycast({0, 0, 0}, {0, 0, 0}, hit));
    EXPECT_FALSE(Raycast({0, 0, 0}, {NAN, 1, 0}, hit));
}

TEST_F(RaycastWorld, SeesObjectsWhereTheyStandNow) {
    SceneObject& a = Sphere("A", {0, 2, 0}, 0.5f);
    RaycastHit hit;
    ASSERT_TRUE(Raycast({0, 0, 0}, {0, 1, 0}, hit));
    a.GetTransform().SetPosition({5, 2, 0});  // no frame stepped in between
    EXPECT_FALSE(Raycast({0, 0, 0}, {0, 1, 0}, hit));
    world.DestroyImmediate(a);
    EXPECT_EQ(world.System<PhysicsSystem>().ColliderCount(), 0u);
    // This ray runs through the sphere's last position, so a collider left behind would be hit.
    EXPECT_FALSE(Raycast({5, 0, 0}, {0, 1, 0}, hit));
}

TEST_F(RaycastWorld, ShapesFollowTheirParentsTurnAndScale) {
    // Parent at (10, 0), turned a quarter and doubled: a child at local (1, 0) stands at (10, 2)
    // with its radius doubled; a sibling and a grandchild go through the same parent.
    SceneObject& parent = world.CreateObject("Parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    parent.GetTransform().SetRotation(Quat::Euler(0, 0, 90));
    parent.GetTransform().SetLocalScale({2, 2, 2});
    SceneObject& child = world.CreateObject("Child", &parent.GetTransform());
    // Scale applies first, then the turn, then the move: (1, 0) becomes (2, 0), then (0, 2), then
    // (10, 2).
    child.GetTransform().SetLocalPosition({1, 0, 0});
    child.AddComponent<SphereCollider>(0.5f);
    SceneObject& sibling = world.CreateObject("Sibling", &parent.GetTransform());
    sibling.GetTransform().SetLocalPosition({-3, 0, 0});
    // The centre offset takes the same path as a child position: the object stands at (10, -6),
    // and (0, 1) becomes (0, 2), then (-2, 0).
    sibling.AddComponent<SphereCollider>(0.25f).SetCenter({0, 1, 0});  // turned with it: (8, -6)
    SceneObject& grandchild = world.CreateObject("Grandchild", &child.GetTransform());
    grandchild.GetTransform().SetLocalPosition({0, -5, 0});  // (20, 2)
    grandchild.AddComponent<BoxCollider>(Vec3{1, 1, 1});

    struct Case {
        Vec3 origin, dir;
        const char* name;
        Vec3 point;
    };
    // Each point is the shape's world centre moved back along the ray by its doubled half-size: 2
    // - 1 = 1, -6 - 0.5 = -6.5 and 20 + 1 = 21.
    const Case cases[] = {
        {{10, -5, 0}, {0, 1, 0}, "Child", {10, 1, 0}},
        {{8, -10, 0}, {0, 1, 0}, "Sibling", {8, -6.5f, 0}},
        {{30, 2, 0}, {-1, 0, 0}, "Grandchild", {21, 2, 0}},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(Raycast(c.origin, c.dir, hit)) << c.name;
        EXPECT_EQ(hit.collider->Owner().Name(), c.name);
        EXPECT_NEAR(hit.point.x, c.point.x, 1e-4f) << c.name;
        EXPECT_NEAR(hit.point.y, c.point.y, 1e-4f) << c.name;
    }
}

}  // namespace
}  // namespace eng
