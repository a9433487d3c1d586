// Colouring of the gas-explosion effect.
#include "game/effects/GasExplosionParticlesColorCustomizer.h"

#include "game/effects/ParticleColoring.h"

// Spreads one colour over six particle systems, some through a gradient over the particle's life
// and some through the start colour. Each system is handled on its own, so an unset one costs a
// warning and the rest are still tinted.
void GasExplosionParticlesColorCustomizer::SetColor(const eng::Rgba& c) {
    constexpr const char* kName = "GasExplosionParticlesColorCustomizer";
    const eng::Rgba white = eng::Rgba::White(), black = eng::Rgba::Black();
    // Alpha stays 1 at both ends, so this gradient shifts from white to the colour without fading.
    if (auto* ps = effects::FieldOrWarn(explosion, kName, "explosion"))
        SetGradientColors(*ps, white, c, 1, 1);
    if (auto* ps = effects::FieldOrWarn(sparks, kName, "sparks")) ps->SetStartColor(c);
    if (auto* ps = effects::FieldOrWarn(glow, kName, "glow")) SetGradientColors(*ps, c, c, 1, 0);
    // Darkens to black while alpha falls to 0.
    if (auto* ps = effects::FieldOrWarn(cloudBurst, kName, "cloudBurst"))
        SetGradientColors(*ps, c, black, 1, 0);
    if (auto* ps = effects::FieldOrWarn(smokeTrail, kName, "smokeTrail")) ps->SetStartColor(c);
    if (auto* ps = effects::FieldOrWarn(trail, kName, "trail")) SetGradientColors(*ps, c, black, 1, 0);
}

void GasExplosionParticlesColorCustomizer::SetGradientColors(eng::ParticleSystem& ps, const eng::Rgba& start,
                                                             const eng::Rgba& end, float startAlpha,
                                                             float endAlpha) {
    effects::SetGradientColors(ps, start, end, startAlpha, endAlpha);
}
