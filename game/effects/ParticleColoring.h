// The shared step of the colour customizers: a two-key gradient over a particle's life set as
// a system's colour over lifetime. Only r, g, b of the colours go into the colour keys.
#pragma once

#include <string_view>

#include "engine/core/Object.h"
#include "engine/math/Rgba.h"
#include "engine/render/ParticleSystem.h"

namespace effects {

void SetGradientColors(eng::ParticleSystem& ps, const eng::Rgba& start, const eng::Rgba& end,
                       float startAlpha, float endAlpha, float startColorTime = 0.0f,
                       float endColorTime = 1.0f);

// The system behind a customizer's field, or null with a warning naming the field: an effect
// template that lacks one of its systems still colours the others.
eng::ParticleSystem* FieldOrWarn(const eng::Ref<eng::ParticleSystem>& field, std::string_view customizer,
                                 std::string_view fieldName);

}  // namespace effects
