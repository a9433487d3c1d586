/*
 * Forwards each call to the clock of World::Current(), so making another world current switches
 * which clock is read and set.
 */
#include "engine/core/Time.h"

#include "engine/core/World.h"

namespace eng::Time {

float Delta() {
    return World::Current().Clock().deltaTime;
}
float UnscaledDelta() {
    return World::Current().Clock().unscaledDeltaTime;
}
double Now() {
    return World::Current().Clock().time;
}
double UnscaledNow() {
    return World::Current().Clock().unscaledTime;
}
float Scale() {
    return World::Current().Clock().timeScale;
}
// Takes effect at the next FrameClock::Advance; the current frame's delta stays as computed. A
// scale of -2 becomes 0, and 250 becomes 100.
void SetScale(float scale) {
    // Above the cap a frame's step would be many seconds long; NaN counts as stopped.
    if (!(scale >= 0)) scale = 0;
    World::Current().Clock().timeScale =
        scale > FrameClock::kMaxTimeScale ? FrameClock::kMaxTimeScale : scale;
}
uint64_t FrameCount() {
    return World::Current().Clock().frameCount;
}
int TargetFrameRate() {
    return World::Current().Clock().targetFrameRate;
}
void SetTargetFrameRate(int fps) {
    World::Current().Clock().targetFrameRate = fps;
}

}  // namespace eng::Time
