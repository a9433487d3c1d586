// A finger that plays a script of downs, moves and ups at given frames: for tests, the bot
// and replays. Hand it to TouchInput::Play; the steps then go through the same path as a
// backend's events. Frame numbers are the world's frame counts: the Step that makes
// Clock().frameCount F applies the steps of frame F (a step already past is applied at once,
// at the next frame).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/input/Finger.h"

namespace eng {

class ScriptedFinger {
public:
    struct Step {
        uint64_t frame;
        TouchPhase phase;
        Vec2 position;
    };

    explicit ScriptedFinger(int fingerId = 0) : _fingerId(fingerId) {}

    ScriptedFinger& Down(uint64_t frame, Vec2 position) { return Add(frame, TouchPhase::Down, position); }
    ScriptedFinger& Move(uint64_t frame, Vec2 position) { return Add(frame, TouchPhase::Move, position); }
    ScriptedFinger& Up(uint64_t frame, Vec2 position) { return Add(frame, TouchPhase::Up, position); }
    // Down at `frame` and up one frame later at the same place.
    ScriptedFinger& Tap(uint64_t frame, Vec2 position);
    // A straight drag from the last step's place, one move per frame, arriving at `frame`.
    ScriptedFinger& DragTo(uint64_t frame, Vec2 position);
    // Up at the last step's place, at `frame`.
    ScriptedFinger& Lift(uint64_t frame);

    int FingerId() const { return _fingerId; }
    const std::vector<Step>& Steps() const { return _steps; }

private:
    ScriptedFinger& Add(uint64_t frame, TouchPhase phase, Vec2 position) {
        _steps.push_back({frame, phase, position});
        return *this;
    }

    int _fingerId;
    std::vector<Step> _steps;
};

}  // namespace eng
