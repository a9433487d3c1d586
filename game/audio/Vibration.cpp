// The vibrator bridge.
#include "game/audio/Vibration.h"

#include <algorithm>

#include "engine/audio/HapticsSystem.h"
#include "engine/core/World.h"

namespace korvo {

void Vibration::Vibrate(long milliseconds) {
    if (milliseconds <= 0 || !eng::World::HasCurrent()) return;
    // A minute is far beyond any buzz the game means; longer values are data errors.
    long ms = std::min(milliseconds, 60000L);
    eng::World::Current().System<eng::HapticsSystem>().Backend().Vibrate(int(ms));
}

}  // namespace korvo
