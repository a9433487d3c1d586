// Colouring of the critical-hit effect.
#include "game/effects/SwordHitCriticalParticlesColorCustomizer.h"

#include "game/effects/ParticleColoring.h"

// Each field is looked up on its own, so one without a system is skipped and the rest are still
// tinted.
void SwordHitCriticalParticlesColorCustomizer::SetColor(const eng::Rgba& c) {
    constexpr const char* kName = "SwordHitCriticalParticlesColorCustomizer";
    const eng::Rgba white = eng::Rgba::White();
    // The last four arguments are the start and end alpha, then the start and end colour times.
    // Here alpha stays 1, and white holds until 0.5 before blending to the colour at 1.
    if (auto* ps = effects::FieldOrWarn(swordHit, kName, "swordHit"))
        SetGradientColors(*ps, white, c, 1, 1, 0.5f, 1);
    if (auto* ps = effects::FieldOrWarn(hitSpikes, kName, "hitSpikes"))
        SetGradientColors(*ps, white, c, 1, 1, 0.5f, 1);
    // Unlike the two above, the glow fades from alpha 1 to 0 and its colour starts to change at
    // once.
    if (auto* ps = effects::FieldOrWarn(glow, kName, "glow")) SetGradientColors(*ps, white, c, 1, 0, 0, 1);
    if (auto* ps = effects::FieldOrWarn(sparks, kName, "sparks"))
        SetGradientColors(*ps, white, c, 1, 1, 0, 1);
    if (auto* ps = effects::FieldOrWarn(ring, kName, "ring")) SetGradientColors(*ps, white, c, 1, 0, 0, 1);
}

void SwordHitCriticalParticlesColorCustomizer::SetGradientColors(eng::ParticleSystem& ps,
                                                                 const eng::Rgba& start, const eng::Rgba& end,
                                                                 float startAlpha, float endAlpha,
                                                                 float startColorTime, float endColorTime) {
    // The namespace qualifier is required: without it the name would resolve to this member, which
    // would call itself without end.
    effects::SetGradientColors(ps, start, end, startAlpha, endAlpha, startColorTime, endColorTime);
}
