// The tuning that gameplay reads.
#include "game/gameplay/PlayState.h"

#include "engine/core/World.h"

namespace bt {

const GameConfigurationSO& Tuning() {
    if (eng::World::HasCurrent()) return gameplay::Tuning();
    static const GameConfigurationSO defaults;
    return defaults;
}

}  // namespace bt
