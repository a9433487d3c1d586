// The tuning file: whatever it holds, the tuning in use stays inside its ranges.
#include <cmath>

#include "game/scenes/ContentLoader.h"
#include "tools/fuzz/FuzzInput.h"

// Loads the input as a tuning file and aborts when a value in the result lies outside its range,
// so the loader must correct or replace bad values itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const GameConfigurationSO c = content::LoadConfig(fuzz::AsFile(data, size, "config.json"));
    // A NaN fails every comparison, so these range checks catch it too.
    fuzz::Check(c.mergeAcceleration >= 1 && c.mergeAcceleration <= 1.5f);
    fuzz::Check(c.timescaleMergeIncrement >= 0 && c.timescaleMergeIncrement <= 1);
    fuzz::Check(c.baseScore >= 0 && c.baseScore <= content::kMaxBaseScore);
    fuzz::Check(c.goalBallValue >= 0 && c.goalBallValue <= content::kMaxGoalBallValue);
    fuzz::Check(c.maxBounces >= 0 && c.maxBounces <= 20);
    fuzz::Check(c.matchMultiplierTable.size() <= content::kMaxMultipliers);
    for (float m : c.matchMultiplierTable) fuzz::Check(m >= 0 && m <= content::kMaxMultiplier);
    for (float v : {c.queueSpeed, c.shotSpeed, c.mergeSpeed, c.fallbackSpeed, c.startingDistance,
                    c.mergeDistanceRetraction, c.mergeDuration, c.insertDuration})
        fuzz::Check(std::isfinite(v) && v >= 0);
    return 0;
}
