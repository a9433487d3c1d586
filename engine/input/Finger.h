// One finger on the screen, as the touch input hands it to its listeners.
// Positions are screen pixels with the origin at the bottom left and y up.
#pragma once

#include <cstdint>

#include "engine/math/Vec2.h"

namespace eng {

// What a raw event did to a finger: the backends', the recorder's and the scripts' vocabulary.
enum class TouchPhase { Down, Move, Up };

const char* TouchPhaseName(TouchPhase phase);

struct Finger {
    int index = 0;  // 0 for the first finger on the screen; a lifted finger's index is reused
    int id = 0;     // the backend's id for it (TouchInput::kMouseFingerId for the mouse)
    Vec2 screenPosition;
    Vec2 lastScreenPosition;   // where it was at the end of the previous frame
    Vec2 startScreenPosition;  // where it went down
    bool down = false;         // true until its up event, which sees false
    bool isOverGui = false;    // over an interface element at its current position
    bool startedOverGui = false;
    uint64_t downFrame = 0;

    Vec2 ScreenDelta() const { return screenPosition - lastScreenPosition; }
};

}  // namespace eng
