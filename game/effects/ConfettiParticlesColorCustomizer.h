// Tints the merge burst (confetti, glow, clouds) with a bubble's colour, so one effect
// template serves every value. Call SetColor on a fresh instance before it plays.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Rgba.h"
#include "engine/render/ParticleSystem.h"

class ConfettiParticlesColorCustomizer : public eng::Component {
public:
    eng::Ref<eng::ParticleSystem> confetti;
    eng::Ref<eng::ParticleSystem> glow;
    eng::Ref<eng::ParticleSystem> clouds;

    // confetti: its material colour; glow and clouds: c throughout, fading from opaque.
    void SetColor(const eng::Rgba& c);

private:
    void SetGradientColors(eng::ParticleSystem& ps, const eng::Rgba& start, const eng::Rgba& end,
                           float startAlpha, float endAlpha);
};
