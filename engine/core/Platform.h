// What a backend must provide to run the world: events in, frame time, the picture out.
// Implemented by engine/backend/headless (tests, bot, benchmarks) and engine/backend/sdl
// (desktop and offscreen). A web or Android backend implements the same two classes.
#pragma once

#include "engine/math/Vec2.h"

namespace eng {

class World;

// Receives what the platform saw since the last frame. Positions are screen pixels,
// origin at the bottom left, y up.
class PlatformEvents {
public:
    virtual ~PlatformEvents() = default;
    virtual void FingerDown(int finger, Vec2 position) = 0;
    virtual void FingerMove(int finger, Vec2 position) = 0;
    virtual void FingerUp(int finger, Vec2 position) = 0;
    virtual void FocusChanged(bool focused) = 0;
    virtual void Resized(int width, int height) = 0;
};

class Platform {
public:
    virtual ~Platform() = default;
    // Delivers pending events; false once the program should end (window closed, frame limit).
    virtual bool PollEvents(PlatformEvents& events) = 0;
    // Real time the next frame covers, in seconds (fixed in the headless backend).
    virtual float FrameSeconds() = 0;
    // Shows the finished frame (draws the draw list, swaps buffers).
    virtual void Present(World& world) = 0;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
};

}  // namespace eng
