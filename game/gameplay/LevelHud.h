// The HUD updates a level makes while it plays: the goal, the score, and the flight of a goal
// bubble's trail to the goal circle. The HUD manager of the game's flow implements it and
// registers itself; without one the level plays on and shows nothing.
#pragma once

#include <functional>
#include <string>

#include "engine/math/Rgba.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "game/gameplay/ServiceSlot.h"

namespace bt {

class LevelHud {
public:
    virtual ~LevelHud() = default;

    // The latest HUD manager made, or null.
    static LevelHud* Current() { return ServiceSlot<LevelHud>::Get(); }

    virtual void UpdateLevelGoal(const std::string& goalTxt, eng::Rgba goalColor) = 0;
    virtual void UpdateLevelScore(int increment, int newScore) = 0;
    // Flies a trail from `worldPos` to the goal circle and runs `callback` when it has arrived.
    virtual void OnGoalBubbleDestroyed(eng::Vec3 worldPos, eng::Rgba c, std::function<void()> callback) = 0;
    // Whether the HUD is drawn over this screen point (pixels), hiding the field under it.
    virtual bool Covers(eng::Vec2 screenPoint) const {
        (void)screenPoint;
        return false;
    }
    // The point `k` of `steps` + 1 evenly spaced from a to b (both ends included).
    static eng::Vec2 StepPoint(eng::Vec2 a, eng::Vec2 b, int k, int steps) {
        return a + (b - a) * (float(k) / float(steps));
    }
    // The first k in 0 … steps whose StepPoint Covers, or -1. A HUD that can answer for a
    // whole segment at once overrides it with the same answers.
    virtual int FirstCoveredStep(eng::Vec2 a, eng::Vec2 b, int steps) const {
        for (int k = 0; k <= steps; ++k)
            if (Covers(StepPoint(a, b, k, steps))) return k;
        return -1;
    }
};

}  // namespace bt
