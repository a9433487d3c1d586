// The level base's two ends.
#include "game/gameplay/KorvoLevel.h"

#include "engine/core/Log.h"

// Both ends clear _hasStarted before raising onLevelEnd, so a listener asking HasStarted already
// gets false.
void KorvoLevel::OnGameOver() {
    _hasStarted = false;
    eng::Log::Info("Game Over");
    if (onLevelEnd.ListenerCount()) onLevelEnd.Invoke(false);
}

void KorvoLevel::OnGameWin() {
    _hasStarted = false;
    eng::Log::Info("Game Win");
    if (onLevelEnd.ListenerCount()) onLevelEnd.Invoke(true);
}
