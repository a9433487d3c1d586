// The world's lighting settings: the ambient light colour that lit materials add to their
// colour. The game forces it to black in level scenes. Reached as
// world.System<SceneLighting>(); it runs in no phase.
#pragma once

#include <array>

#include "engine/core/World.h"
#include "engine/math/Rgba.h"

namespace eng {

class SceneLighting final : public WorldSystem {
public:
    static constexpr std::array<Phase, 0> kPhases{};
    static constexpr Rgba kDefaultAmbient{0.2f, 0.2f, 0.2f, 1.0f};

    explicit SceneLighting(World&) {}
    void RunPhase(World&, Phase) override {}

    Rgba AmbientColor() const { return _ambient; }
    void SetAmbientColor(const Rgba& c) { _ambient = c; }

private:
    Rgba _ambient = kDefaultAmbient;
};

}  // namespace eng
