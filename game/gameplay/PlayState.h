// What the level's pieces ask of the game's flow while they play: whether play runs and whether
// the cannon may fire. The game manager implements it and registers itself,
// so gameplay never names a flow class and the libraries link one way.
#pragma once

#include "game/gameplay/GameConfigurationSO.h"
#include "game/gameplay/ServiceSlot.h"

namespace bt {

class PlayState {
public:
    virtual ~PlayState() = default;

    // The live game manager, or null (a bare chain or level in a test).
    static PlayState* Current() { return ServiceSlot<PlayState>::Get(); }

    // The tap-to-play panel has gone and the start delay has passed.
    virtual bool HasStarted() const = 0;
    // The level has ended, or the tap-to-play panel is up.
    virtual bool IsGameFinished() const = 0;
    // True while the current level's chain is ready for a shot; a plain game never fires.
    virtual bool CanFire() const { return false; }
};

// The one place gameplay reads its tuning: the run's tuning asset, else (no world) the defaults.
const GameConfigurationSO& Tuning();

}  // namespace bt
