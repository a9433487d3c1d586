// The tuning that gameplay reads.
#include "game/gameplay/PlayState.h"

namespace bt {

const GameConfigurationSO& Tuning() {
    if (const PlayState* play = PlayState::Current()) return play->Tuning();
    static const GameConfigurationSO defaults;
    return defaults;
}

}  // namespace bt
