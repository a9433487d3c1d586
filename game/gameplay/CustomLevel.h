// The game's level: places the track, builds the chain and the cannon, shows the goal,
// keeps the score and decides the win; the black hole decides the loss.
#pragma once

#include <vector>

#include "game/flow/KorvoLevel.h"
#include "game/gameplay/BubbleType.h"

class CustomLevel : public KorvoLevel {
public:
    // The values of the chain's bubbles, head first.
    std::vector<EBubbleType> GetQueueBubbles() const;
    bool isQueueBusy() const;
    void SpawnShowerParticles();
};
