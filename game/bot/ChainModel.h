// ChainModel: what a shot would do to the chain's values, worked out on a plain list instead
// of the scene: where the shot goes in, which merges follow (one pair at a time from the
// head, the shot's own first) and which goal bubbles leave. The bot weighs its options with
// it; it follows the rules of the chain's hit resolution but moves nothing.
#pragma once

#include <vector>

#include "game/gameplay/BubbleType.h"

namespace bot {

struct ShotOutcome {
    int insertedAt = -1;  // the shot's index in the list once it is in
    int merges = 0;
    int goalsRemoved = 0;
    std::vector<EBubbleType> after;  // the chain once the resolution has ended, head first
    bool Cleared() const { return after.empty(); }
};

// The chain `values` (head first) hit at `hitIndex` by a shot of `shot` that touched it on
// the bubble's front side (toward the head) or its back side.
ShotOutcome ResolveShot(const std::vector<EBubbleType>& values, int hitIndex, bool frontSide,
                        EBubbleType shot, EBubbleType goal);

// Merges and goal removals that an unresolved list would go through (the part of
// ResolveShot after the shot's own merge); `values` is changed in place.
void SettleMerges(std::vector<EBubbleType>& values, EBubbleType goal, int& merges, int& goalsRemoved);

// A rough worth of a chain for the shots to come: neighbours one doubling apart, and equal
// values with one bubble between them, are what the next shots can turn into merges.
float MergePotential(const std::vector<EBubbleType>& values);

}  // namespace bot
