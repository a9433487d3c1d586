// Tints a gas-explosion effect (explosion, sparks, glow, cloud burst, smoke trail, trail)
// with one colour. Call SetColor on a fresh instance before it plays.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Rgba.h"
#include "engine/render/ParticleSystem.h"

class GasExplosionParticlesColorCustomizer : public eng::Component {
public:
    eng::Ref<eng::ParticleSystem> explosion;
    eng::Ref<eng::ParticleSystem> sparks;
    eng::Ref<eng::ParticleSystem> glow;
    eng::Ref<eng::ParticleSystem> cloudBurst;
    eng::Ref<eng::ParticleSystem> smokeTrail;
    eng::Ref<eng::ParticleSystem> trail;

    void SetColor(const eng::Rgba& c);

private:
    void SetGradientColors(eng::ParticleSystem& ps, const eng::Rgba& start, const eng::Rgba& end,
                           float startAlpha, float endAlpha);
};
