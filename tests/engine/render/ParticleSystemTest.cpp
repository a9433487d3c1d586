/*
 * Drives a particle component through a real world, stepping it at a fixed 1/60 s and then reading
 * back its particles, its playing state or the items it leaves in the draw list. The fixture owns
 * one world and one object; Burst gives settings that the tests adjust, Make attaches the
 * component, and nothing is born until Play has been called and the world stepped. Frame counts
 * matter throughout, because the expected numbers follow from elapsed time, lifetime and emission
 * rate.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/ParticleSystem.h"

namespace eng {
namespace {

constexpr float kDt = 1.0f / 60;

struct ParticleTest : ::testing::Test {
    World world;
    // Initialised from world, so it must stay declared after it.
    SceneObject& obj = world.CreateObject("fx");

    ParticleSystem& Make(const ParticleSettings& s) { return obj.AddComponent<ParticleSystem>(s); }
    void Run(float seconds) {
        // Adding a half rounds to the nearest frame: 0.6 s may divide to 35.99, which plain
        // truncation would turn into 35 frames instead of 36.
        int frames = int(seconds / kDt + 0.5f);
        for (int i = 0; i < frames; ++i) world.Step(kDt);
    }
};

ParticleSettings Burst(int count, float lifetime) {
    ParticleSettings s;
    s.burstCount = count;
    // With no steady rate the burst is the only source of births, so tests can expect exact
    // counts.
    s.rateOverTime = 0;
    s.startLifetime = lifetime;
    s.duration = 0.5f;
    return s;
}

TEST_F(ParticleTest, BurstBirthsItsCountAtTheTransformAndExpiresAfterTheLifetime) {
    obj.GetTransform().SetPosition({1, 2, 0});
    auto& ps = Make(Burst(30, 1.0f));
    // Without speed the particles stay where they were born, which lets the positions be compared
    // exactly.
    ps.Settings().startSpeed = 0;
    EXPECT_FALSE(ps.IsPlaying());
    ps.Play();
    world.Step(kDt);
    ASSERT_EQ(ps.ParticleCount(), 30);
    for (const auto& p : ps.Particles()) EXPECT_EQ(p.position, (Vec3{1, 2, 0}));
    // That makes 31 frames, about 0.52 s: past the cycle of 0.5 s but well short of the lifetime
    // of 1 s.
    Run(0.5f);
    EXPECT_FALSE(ps.IsPlaying());  // the cycle of 0.5 s is over
    EXPECT_TRUE(ps.IsAlive());
    EXPECT_EQ(ps.ParticleCount(), 30);
    // Another 36 frames bring the total to 67, about 1.12 s, so the whole burst has outlived its
    // second.
    Run(0.6f);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticleTest, RateAndLoopingKeepEmitting) {
    ParticleSettings s;
    s.rateOverTime = 30;
    s.burstCount = 5;
    s.looping = true;
    s.duration = 1;
    // Longer than the 2.5 s simulated here, so no particle expires and the count is simply the
    // number of births.
    s.startLifetime = 10;
    auto& ps = Make(s);
    ps.Play();
    Run(2.0f);
    // Two cycles: two bursts plus 30 a second, within one particle of rounding.
    EXPECT_NEAR(ps.ParticleCount(), 2 * 5 + 60, 1);
    EXPECT_TRUE(ps.IsPlaying());
    ps.Stop();
    int n = ps.ParticleCount();
    Run(0.5f);
    // Stop ends the births but leaves living particles alone; only Clear removes them.
    EXPECT_EQ(ps.ParticleCount(), n);
    ps.Clear();
    EXPECT_EQ(ps.ParticleCount(), 0);
}

TEST_F(ParticleTest, MaxParticlesCapsBirths) {
    ParticleSettings s = Burst(500, 5);
    s.maxParticles = 40;
    auto& ps = Make(s);
    ps.Play();
    world.Step(kDt);
    EXPECT_EQ(ps.ParticleCount(), 40);
}

// A rate whose carry outgrows float steps used to loop forever (subtracting 1 no longer
// changed it), and a huge burst looped once per dropped birth.
TEST_F(ParticleTest, HugeRatesAndBurstsStopAtTheCapWithinTheFrame) {
    ParticleSettings s = Burst(1000000000, 5);
    s.rateOverTime = 1e9f;
    s.looping = true;
    s.maxParticles = 50;
    auto& ps = Make(s);
    ps.Play();
    world.Clock().timeScale = 100;
    for (int i = 0; i < 10; ++i) world.Step(0.1f);
    EXPECT_EQ(ps.ParticleCount(), 50);
}

std::vector<Vec3> RunSeeded(uint64_t seed) {
    // Seeding comes first, so that every random draw made for this world follows from the seed.
    Random::Seed(seed);
    World world;
    ParticleSettings s = Burst(20, 2);
    s.startSpeed = {1, 4};
    s.startSize = {0.1f, 0.5f};
    s.shape = ParticleShape::Sphere;
    s.shapeRadius = 0.5f;
    s.gravity = {0, -3, 0};
    auto& ps = world.CreateObject("fx").AddComponent<ParticleSystem>(s);
    ps.Play();
    // Half a second against a lifetime of 2 s: all 20 particles are still alive to be compared.
    for (int i = 0; i < 30; ++i) world.Step(kDt);
    std::vector<Vec3> out;
    for (const auto& p : ps.Particles()) out.push_back(p.position);
    return out;
}

TEST(ParticleSystem, SameSeedSameParticles) {
    auto a = RunSeeded(1234);
    auto b = RunSeeded(1234);
    auto c = RunSeeded(99);
    ASSERT_EQ(a.size(), 20u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(ParticleTest, TimeScaleZeroFreezesEverything) {
    ParticleSettings s = Burst(10, 1);
    s.rateOverTime = 20;
    s.gravity = {0, -5, 0};
    auto& ps = Make(s);
    ps.Play();
    Run(0.2f);
    std::vector<Vec3> before;
    for (const auto& p : ps.Particles()) before.push_back(p.position);
    world.Clock().timeScale = 0;
    // 180 frames would outlast both the cycle and the lifetime if unscaled time leaked in.
    Run(3.0f);
    std::vector<Vec3> after;
    for (const auto& p : ps.Particles()) after.push_back(p.position);
    EXPECT_EQ(before, after);
    EXPECT_TRUE(ps.IsPlaying());
    // Play called while frozen births nothing until time runs.
    ps.Stop();
    ps.Clear();
    ps.Play();
    Run(0.5f);
    EXPECT_EQ(ps.ParticleCount(), 0);
    world.Clock().timeScale = 1;
    world.Step(kDt);
    // One frame at 20 a second adds only a third of a particle, so the burst's 10 are all there
    // is.
    EXPECT_EQ(ps.ParticleCount(), 10);
}

TEST_F(ParticleTest, ColourOverLifetimeAndMaterialTintReachTheDrawList) {
    ParticleSettings s = Burst(3, 1);
    s.startSpeed = 0;
    s.startColor = Rgba(1, 1, 1, 1);
    auto& ps = Make(s);
    // Red throughout, with alpha falling from 1 to 0, so half way through the life alpha is near
    // 0.5.
    ps.SetColorOverLifetime(Gradient::TwoColors(Rgba(1, 0, 0, 1), Rgba(1, 0, 0, 1), 1, 0));
    ps.GetMaterial().SetColor(Rgba(0, 0, 1, 1));
    ps.Play();
    world.Step(kDt);
    Run(0.5f);
    auto& list = world.System<DrawList>();
    const DrawItem* item = list.Find(ps);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, DrawKind::Particles);
    // The material's blue travels on the item and the gradient's red on each particle; they are
    // not multiplied together here.
    EXPECT_EQ(item->color, Rgba(0, 0, 1, 1));
    auto drawn = list.Particles(*item);
    ASSERT_EQ(drawn.size(), 3u);
    for (const auto& p : drawn) {
        EXPECT_FLOAT_EQ(p.color.r, 1);
        EXPECT_FLOAT_EQ(p.color.g, 0);
        EXPECT_NEAR(p.color.a, 0.5f, 0.03f);
    }
}

TEST_F(ParticleTest, ConeEmitsAlongTheTransformsUpAxis) {
    ParticleSettings s = Burst(50, 1);
    s.shape = ParticleShape::Cone;
    s.coneAngle = 10;
    s.startSpeed = 2;
    obj.GetTransform().SetEulerAngles({0, 0, -90});  // up now points along +x
    auto& ps = Make(s);
    ps.Play();
    world.Step(kDt);
    ASSERT_EQ(ps.ParticleCount(), 50);
    for (const auto& p : ps.Particles()) {
        // Within 10 degrees of the axis the speed along it is at least 2 × cos 10° ≈ 1.97, and the
        // sideways part at most 2 × sin 10° ≈ 0.347.
        EXPECT_GT(p.velocity.x, 2 * 0.98f - 1e-3f);
        EXPECT_LE(std::fabs(p.velocity.y), 2 * 0.174f + 1e-3f);
    }
}

TEST_F(ParticleTest, PlayOnEnableStartsByItself) {
    ParticleSettings s = Burst(4, 1);
    s.playOnEnable = true;
    obj.SetActive(false);
    // Adding the component to an inactive object must not start it; activation does, before any
    // step.
    auto& ps = Make(s);
    EXPECT_FALSE(ps.IsPlaying());
    obj.SetActive(true);
    EXPECT_TRUE(ps.IsPlaying());
    world.Step(kDt);
    EXPECT_EQ(ps.ParticleCount(), 4);
}

}  // namespace
}  // namespace eng
