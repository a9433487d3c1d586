// Tints a critical-hit effect (sword hit, hit spikes, glow, sparks, ring) with one colour;
// the first two stay white for the first half of a particle's life. Call SetColor on a
// fresh instance before it plays.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Rgba.h"
#include "engine/render/ParticleSystem.h"

class SwordHitCriticalParticlesColorCustomizer : public eng::Component {
public:
    eng::Ref<eng::ParticleSystem> swordHit;
    eng::Ref<eng::ParticleSystem> hitSpikes;
    eng::Ref<eng::ParticleSystem> glow;
    eng::Ref<eng::ParticleSystem> sparks;
    eng::Ref<eng::ParticleSystem> ring;

    void SetColor(const eng::Rgba& c);

private:
    void SetGradientColors(eng::ParticleSystem& ps, const eng::Rgba& start, const eng::Rgba& end,
                           float startAlpha, float endAlpha, float startColorTime, float endColorTime);
};
