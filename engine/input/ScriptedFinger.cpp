// ScriptedFinger: the composite steps (taps, straight drags).
#include "engine/input/ScriptedFinger.h"

#include <cassert>

namespace eng {

// Builds taps, drags and lifts out of single Down, Move and Up steps; a drag or lift starts from
// the step added last.
ScriptedFinger& ScriptedFinger::Tap(uint64_t frame, Vec2 position) {
    Down(frame, position);
    return Up(frame + 1, position);
}

ScriptedFinger& ScriptedFinger::DragTo(uint64_t frame, Vec2 position) {
    assert(!_steps.empty() && "DragTo needs a step to start from (Down first)");
    if (_steps.empty()) return *this;
    // A copy, because each Move appends to _steps and may reallocate it.
    const Step from = _steps.back();
    if (frame <= from.frame) return Move(from.frame, position);
    const uint64_t frames = frame - from.frame;
    // From frame 10 to 14 the moves fall on 11, 12, 13 and 14, with t = 0.25, 0.5, 0.75 and 1.
    for (uint64_t i = 1; i <= frames; ++i)
        Move(from.frame + i, Vec2::Lerp(from.position, position, float(i) / float(frames)));
    return *this;
}

ScriptedFinger& ScriptedFinger::Lift(uint64_t frame) {
    assert(!_steps.empty() && "Lift needs a step to start from (Down first)");
    return Up(frame, _steps.empty() ? Vec2{} : _steps.back().position);
}

}  // namespace eng
