/*
 * Checks the random choice of a backdrop material, the ambient colour set by EnsureProperLighting
 * and the textures of the shipped backdrops. Pick builds a picker, lets one world step make the
 * choice, and returns the index after removing the object. The lastPick and storePick hooks carry
 * the previous choice between pickers.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/SceneLighting.h"
#include "game/effects/RandomBGGradientPicker.h"

namespace {

struct BackdropTest : ::testing::Test {
    eng::World world;
    std::vector<eng::Material> three{eng::Material("a"), eng::Material("b"), eng::Material("c")};

    // The previous pick, kept as the level manager keeps it; null: nothing keeps it.
    int Pick(int* kept = nullptr) {
        eng::SceneObject& o = world.CreateObject("bg");
        auto& r = o.AddComponent<eng::MeshRenderer>(eng::MeshKind::Quad);
        auto& p = o.AddComponent<RandomBGGradientPicker>();
        p.materials = three;
        p.backgroundRenderer = eng::Ref<eng::MeshRenderer>(r);
        if (kept) {
            // Set before the step, because the choice is made there and has to see the previous
            // pick.
            p.lastPick = [kept] { return *kept; };
            p.storePick = [kept](int i) { *kept = i; };
        }
        world.Step(1.0f / 60);
        EXPECT_EQ(r.GetMaterial().Name(), three[size_t(p.PickedIndex())].Name());
        // Read before the object and its picker are destroyed.
        int picked = p.PickedIndex();
        eng::Destroy(o);
        world.Step(1.0f / 60);
        return picked;
    }
};

TEST_F(BackdropTest, NeverRepeatsThePreviousLevelsPickWhileItIsKept) {
    eng::Random::Seed(7);
    std::map<int, int> counts;
    for (int i = 0; i < 400; ++i) {
        // Reset each round, so index 1 is always the excluded one and the other two share 400
        // picks. The standard deviation is 10, so 40 is a wide margin.
        int kept = 1;
        int picked = Pick(&kept);
        EXPECT_EQ(kept, picked);
        ++counts[picked];
    }
    EXPECT_EQ(counts.count(1), 0u);
    EXPECT_NEAR(counts[0], 200, 40);
    EXPECT_NEAR(counts[2], 200, 40);
}

TEST_F(BackdropTest, WithNothingKeepingThePickAnyMaterialMayComeAgain) {
    eng::Random::Seed(3);
    std::map<int, int> counts;
    for (int i = 0; i < 300; ++i) ++counts[Pick()];
    EXPECT_EQ(counts.size(), 3u);
}

TEST(Lighting, AmbientTurnsBlackWhenEnabled) {
    eng::World world;
    auto& light = world.System<eng::SceneLighting>();
    light.SetAmbientColor({0.5f, 0.5f, 0.5f, 1});
    world.CreateObject("light").AddComponent<EnsureProperLighting>();
    // No step is needed; adding the component is enough.
    EXPECT_EQ(light.AmbientColor(), eng::Rgba::Black());
}

TEST(Backdrops, ShippedMaterialsHaveTheirOwnGradientTextures) {
    eng::World world;
    auto materials = MakeBackdropMaterials(world);
    ASSERT_GE(materials.size(), 2u);
    EXPECT_NE(materials[0].MainTexture(), materials[1].MainTexture());
    EXPECT_EQ(MakeBackdropMaterials(world)[0].MainTexture(), materials[0].MainTexture()) << "made once";
}

}  // namespace
