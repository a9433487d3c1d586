// Frame time of the current world: scaled and unscaled, with the global time scale.
#pragma once

#include <cstdint>

namespace eng {

struct FrameClock {
    static constexpr float kMaxFrameTime = 0.1f;
    static constexpr float kMaxTimeScale = 100.0f;  // Time::SetScale stops there

    float deltaTime = 0;          // unscaled frame time, capped, times timeScale
    float unscaledDeltaTime = 0;  // capped
    double time = 0;              // sum of deltaTime
    double unscaledTime = 0;      // sum of unscaledDeltaTime
    float timeScale = 1;
    uint64_t frameCount = 0;
    int targetFrameRate = 60;

    void Advance(float rawSeconds) {
        // NaN fails every comparison: treat it, like a negative time, as no time.
        if (!(rawSeconds >= 0)) rawSeconds = 0;
        unscaledDeltaTime = rawSeconds > kMaxFrameTime ? kMaxFrameTime : rawSeconds;
        deltaTime = unscaledDeltaTime * timeScale;
        time += deltaTime;
        unscaledTime += unscaledDeltaTime;
        ++frameCount;
    }
};

// Reads and sets the current world's clock.
namespace Time {
float Delta();
float UnscaledDelta();
double Now();
double UnscaledNow();
float Scale();
void SetScale(float scale);
uint64_t FrameCount();
int TargetFrameRate();
void SetTargetFrameRate(int fps);
}  // namespace Time

}  // namespace eng
