// Gradient set-up shared by the colour customizers.
#include "game/effects/ParticleColoring.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/render/Gradient.h"

namespace effects {

// Builds colour gradients for particle systems and resolves the customizers' references to them. A
// caller first gets a system from FieldOrWarn and, if it is not null, passes it on to be coloured.
void SetGradientColors(eng::ParticleSystem& ps, const eng::Rgba& start, const eng::Rgba& end,
                       float startAlpha, float endAlpha, float startColorTime, float endColorTime) {
    // The colour times move only the colour keys; alpha runs over the whole life.
    eng::Gradient g({{start, startColorTime}, {end, endColorTime}}, {{startAlpha, 0.0f}, {endAlpha, 1.0f}});
    ps.SetColorOverLifetime(g);
}

eng::ParticleSystem* FieldOrWarn(const eng::Ref<eng::ParticleSystem>& field, std::string_view customizer,
                                 std::string_view fieldName) {
    eng::ParticleSystem* ps = field.Get();
    if (!ps)
        eng::Log::Warning(std::string(customizer) + ": particle system '" + std::string(fieldName) +
                          "' is not set; it stays uncoloured");
    return ps;
}

}  // namespace effects
