// The run's one tuning asset, held as a world system so that it outlives every scene.
#include "game/gameplay/GameConfigurationSO.h"

#include <array>

#include "engine/core/World.h"

namespace {
class TuningAsset final : public eng::WorldSystem {
public:
    static constexpr std::array<eng::Phase, 0> kPhases{};
    explicit TuningAsset(eng::World&) {}
    void RunPhase(eng::World&, eng::Phase) override {}

    GameConfigurationSO config;
    bool loaded = false;
};
}  // namespace

namespace gameplay {

GameConfigurationSO& Tuning(eng::World& world) {
    return world.System<TuningAsset>().config;
}

GameConfigurationSO& Tuning() {
    return Tuning(eng::World::Current());
}

void LoadTuningOnce(eng::World& world, const GameConfigurationSO& fromContent) {
    auto& asset = world.System<TuningAsset>();
    if (asset.loaded) return;
    asset.config = fromContent;
    asset.loaded = true;
}

}  // namespace gameplay
