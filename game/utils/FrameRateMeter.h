// FrameRateMeter, reached as GameUtils::FPS: measures the frame rate on unscaled time in
// one-second samples and publishes the mean of every five samples (OnCheck, GetAvgFPS). It can
// be told to skip frames: the scene loader sets `paused` to 60 before each load, so the hitch of
// a scene change is not measured. One meter for the whole run (static state, main thread only).
//
// Nothing calls FPSUpdate on its own: install FrameRateMeterDriver in a world to run it once a
// frame, or call it from wherever a frame is known to end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/World.h"

namespace Korvo::Utils {

// A list of listeners of one float. A listener removed while the list is raised is not called
// any more in that raise; one added joins from the next raise.
class FloatEvent {
public:
    using Listener = std::function<void(float)>;
    using Handle = uint32_t;

    // 0 for an empty listener (nothing is added).
    Handle Subscribe(Listener listener);
    void Unsubscribe(Handle handle);
    void Clear() { _listeners.clear(); }
    size_t ListenerCount() const { return _listeners.size(); }
    void Raise(float value) const;

private:
    std::vector<std::pair<Handle, Listener>> _listeners;
    Handle _next = 1;
};

class FrameRateMeter {
public:
    FrameRateMeter() = delete;

    static constexpr int HISTORY_SIZE = 5;
    static constexpr int PAUSE_ON_SCENE_LOAD = 60;

    // Frames still to skip before measuring; the scene loader writes 60 before each load.
    static inline int paused = PAUSE_ON_SCENE_LOAD;
    // Raised with the new average each time the five samples are complete.
    static inline FloatEvent OnCheck;

    // One frame of the meter, on the current world's unscaled frame time. Every frame counts;
    // a frame time that is not a finite positive number adds no time. Without a world, nothing.
    static void FPSUpdate();
    // The mean of the last five samples; 60 until the first five are complete.
    static float GetAvgFPS() { return _fpsAvg; }

    // Back to the state of the start of a run, listeners dropped (tests, a restarted game).
    static void Reset();

private:
    static void Measure(float unscaledDeltaTime);

    static inline float _fpsDeltaTimeAccumulated = 0;
    static inline float _fpsCounter = 0;
    static inline uint8_t _fpsHistoryIndex = 0;
    static inline std::array<float, HISTORY_SIZE> _fpsHistory{};
    static inline float _fpsAvg = 60;
};

// Runs the meter at the end of every frame of its world:
//   world.System<Korvo::Utils::FrameRateMeterDriver>();
class FrameRateMeterDriver final : public eng::WorldSystem {
public:
    static constexpr eng::Phase kPhases[] = {eng::Phase::EndOfFrame};

    explicit FrameRateMeterDriver(eng::World&) {}
    void RunPhase(eng::World&, eng::Phase) override { FrameRateMeter::FPSUpdate(); }
};

}  // namespace Korvo::Utils
