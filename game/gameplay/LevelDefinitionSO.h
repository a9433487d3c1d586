// One level's definition as a record. The level component carries fields of the same
// names and is built from those; the definition is kept for reference only.
#pragma once

#include <vector>

#include "game/gameplay/BubbleType.h"

class LevelDefinitionSO {
public:
    LevelDefinitionSO() = default;
    LevelDefinitionSO(bool centeredCannon, float queueSpeed, int extraBubbles, EBubbleType goalValue,
                      std::vector<EBubbleType> startingQueue)
        : _centeredCannon(centeredCannon),
          _queueSpeed(queueSpeed),
          extraStartingBubbles(extraBubbles),
          _goalValue(goalValue),
          _startingQueue(std::move(startingQueue)) {}

    bool HasCenteredCannon() const { return _centeredCannon; }
    const std::vector<EBubbleType>& GetStartingQueue() const { return _startingQueue; }
    float GetQueueSpeed() const { return _queueSpeed; }
    EBubbleType GetGoalValue() const { return _goalValue; }

private:
    bool _centeredCannon = false;
    float _queueSpeed = 0.1f;
    [[maybe_unused]] int extraStartingBubbles = 0;  // carried, not read in play
    EBubbleType _goalValue = EBubbleType::B_2048;
    std::vector<EBubbleType> _startingQueue;
};
