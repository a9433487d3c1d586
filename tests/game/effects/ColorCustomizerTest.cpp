/*
 * Checks how three colour customizers spread one SetColor call over the particle systems assigned
 * to them, as a material tint, a start colour or a colour-over-lifetime gradient. A test adds a
 * customizer to the fixture's root object, fills its system fields and only then calls SetColor,
 * since that call is what writes the settings. ExpectGradient then samples the gradient at chosen
 * ages and passes each sample to ExpectColor. The last test also steps the world, to see the
 * gradient reach live particles.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "game/effects/ConfettiParticlesColorCustomizer.h"
#include "game/effects/GasExplosionParticlesColorCustomizer.h"
#include "game/effects/SwordHitCriticalParticlesColorCustomizer.h"

namespace {

const eng::Rgba kRed{1, 0, 0, 1};
const eng::Rgba kWhite = eng::Rgba::White();

// Compares channel by channel so a failure names the channel; the tolerance absorbs rounding from
// interpolated gradients.
void ExpectColor(const eng::Rgba& a, const eng::Rgba& b) {
    EXPECT_NEAR(a.r, b.r, 1e-4f);
    EXPECT_NEAR(a.g, b.g, 1e-4f);
    EXPECT_NEAR(a.b, b.b, 1e-4f);
    EXPECT_NEAR(a.a, b.a, 1e-4f);
}

struct CustomizerTest : ::testing::Test {
    eng::World world;
    // Must stay declared after world, because members are initialised in declaration order and
    // this one is created from it.
    eng::SceneObject& root = world.CreateObject("fx");
    eng::ParticleSystem& System(const char* name) {
        return world.CreateObject(name, &root.GetTransform()).AddComponent<eng::ParticleSystem>();
    }
};

// Checks a system's colour over lifetime at a few points of a particle's life.
void ExpectGradient(const eng::ParticleSystem& ps,
                    std::initializer_list<std::pair<float, eng::Rgba>> samples) {
    // ASSERT leaves only this helper, so the calling test carries on with its next check.
    ASSERT_TRUE(ps.Settings().colorOverLifetimeEnabled);
    for (const auto& [t, c] : samples) {
        SCOPED_TRACE(t);
        ExpectColor(ps.Settings().colorOverLifetime.Evaluate(t), c);
    }
}

TEST_F(CustomizerTest, ConfettiRedTintsTheMaterialAndFadesGlowAndCloudsInRed) {
    auto& c = root.AddComponent<ConfettiParticlesColorCustomizer>();
    auto& confetti = System("confetti");
    auto& glow = System("glow");
    auto& clouds = System("clouds");
    c.confetti = &confetti;
    c.glow = &glow;
    c.clouds = &clouds;
    c.SetColor(kRed);
    ExpectColor(confetti.GetMaterial().Color(), kRed);
    // Confetti gets its colour through the material alone, so its gradient has to stay off.
    EXPECT_FALSE(confetti.Settings().colorOverLifetimeEnabled);
    for (auto* ps : {&glow, &clouds})
        ExpectGradient(*ps, {{0, {1, 0, 0, 1}}, {0.5f, {1, 0, 0, 0.5f}}, {1, {1, 0, 0, 0}}});
}

TEST_F(CustomizerTest, GasExplosionTreatsEachSystemByItsRole) {
    auto& c = root.AddComponent<GasExplosionParticlesColorCustomizer>();
    auto& explosion = System("explosion");
    auto& sparks = System("sparks");
    auto& glow = System("glow");
    auto& cloudBurst = System("cloudBurst");
    auto& smokeTrail = System("smokeTrail");
    auto& trail = System("trail");
    c.explosion = &explosion;
    c.sparks = &sparks;
    c.glow = &glow;
    c.cloudBurst = &cloudBurst;
    c.smokeTrail = &smokeTrail;
    c.trail = &trail;
    // Switched on first, so the check below proves that SetColor cleared it.
    sparks.Settings().randomStartColor = true;
    c.SetColor(kRed);
    ExpectGradient(explosion, {{0, kWhite}, {0.5f, {1, 0.5f, 0.5f, 1}}, {1, kRed}});
    ExpectColor(sparks.Settings().startColor, kRed);
    EXPECT_FALSE(sparks.Settings().randomStartColor);
    EXPECT_FALSE(sparks.Settings().colorOverLifetimeEnabled);
    ExpectGradient(glow, {{0, kRed}, {1, {1, 0, 0, 0}}});
    // Colour and alpha both run to zero here, so halfway red is 0.5 as well as alpha; glow keeps
    // red at 1 and loses only alpha.
    ExpectGradient(cloudBurst, {{0, kRed}, {0.5f, {0.5f, 0, 0, 0.5f}}, {1, {0, 0, 0, 0}}});
    ExpectColor(smokeTrail.Settings().startColor, kRed);
    ExpectGradient(trail, {{0, kRed}, {1, {0, 0, 0, 0}}});
}

TEST_F(CustomizerTest, SwordHitStaysWhiteForHalfALifeThenBlends) {
    auto& c = root.AddComponent<SwordHitCriticalParticlesColorCustomizer>();
    auto& swordHit = System("swordHit");
    auto& hitSpikes = System("hitSpikes");
    auto& glow = System("glow");
    auto& sparks = System("sparks");
    auto& ring = System("ring");
    c.swordHit = &swordHit;
    c.hitSpikes = &hitSpikes;
    c.glow = &glow;
    c.sparks = &sparks;
    c.ring = &ring;
    c.SetColor(kRed);
    // White holds until 0.5, then blends over the remaining half: at 0.75 the blend is (0.75 -
    // 0.5) / 0.5 = 0.5, which gives green and blue 0.5.
    for (auto* ps : {&swordHit, &hitSpikes})
        ExpectGradient(*ps, {{0, kWhite}, {0.5f, kWhite}, {0.75f, {1, 0.5f, 0.5f, 1}}, {1, kRed}});
    ExpectGradient(glow, {{0, kWhite}, {0.5f, {1, 0.5f, 0.5f, 0.5f}}, {1, {1, 0, 0, 0}}});
    ExpectGradient(sparks, {{0, kWhite}, {1, kRed}});
    ExpectGradient(ring, {{0, kWhite}, {1, {1, 0, 0, 0}}});
}

TEST_F(CustomizerTest, MissingSystemsAreSkippedWithAWarning) {
    eng::LogCapture cap;
    auto& c = root.AddComponent<ConfettiParticlesColorCustomizer>();
    auto& glow = System("glow");
    // The other two fields stay unset; each must cost one warning without stopping glow from being
    // coloured.
    c.glow = &glow;
    c.SetColor(kRed);
    ExpectGradient(glow, {{0, kRed}});
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "confetti"), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "clouds"), 1);
}

TEST_F(CustomizerTest, TintedParticlesAreBornWithTheGradient) {
    auto& c = root.AddComponent<ConfettiParticlesColorCustomizer>();
    eng::ParticleSettings s;
    s.burstCount = 5;
    s.startLifetime = 1;
    auto& glow = root.AddComponent<eng::ParticleSystem>(s);
    // One system fills all three roles, so none counts as missing.
    c.glow = &glow;
    c.confetti = &glow;
    c.clouds = &glow;
    c.SetColor(kRed);
    glow.Play();
    world.Step(1.0f / 60);
    // With the step above this makes 30 frames, 0.5 s of a 1 s life, so alpha should be near 0.5;
    // 0.03 allows for almost two frames of drift.
    for (int i = 0; i < 29; ++i) world.Step(1.0f / 60);
    ASSERT_EQ(glow.ParticleCount(), 5);
    for (const auto& p : glow.Particles()) {
        EXPECT_FLOAT_EQ(p.color.g, 0);
        EXPECT_NEAR(p.color.a, 0.5f, 0.03f);
    }
}

}  // namespace
