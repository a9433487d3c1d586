// Colouring of the merge burst.
#include "game/effects/ConfettiParticlesColorCustomizer.h"

#include "game/effects/ParticleColoring.h"

// Gives three particle systems one colour: the first through its material, the others as a
// gradient with equal ends, so only alpha changes; each is looked up separately, so a null one
// doesn't stop the rest.
void ConfettiParticlesColorCustomizer::SetColor(const eng::Rgba& c) {
    constexpr const char* kName = "ConfettiParticlesColorCustomizer";
    if (auto* ps = effects::FieldOrWarn(confetti, kName, "confetti")) ps->GetMaterial().SetColor(c);
    if (auto* ps = effects::FieldOrWarn(glow, kName, "glow")) SetGradientColors(*ps, c, c, 1, 0);
    if (auto* ps = effects::FieldOrWarn(clouds, kName, "clouds")) SetGradientColors(*ps, c, c, 1, 0);
}

void ConfettiParticlesColorCustomizer::SetGradientColors(eng::ParticleSystem& ps, const eng::Rgba& start,
                                                         const eng::Rgba& end, float startAlpha,
                                                         float endAlpha) {
    // The namespace qualifier is needed: without it the name would resolve to this member and
    // recurse.
    effects::SetGradientColors(ps, start, end, startAlpha, endAlpha);
}
