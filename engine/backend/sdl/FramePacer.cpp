/*
 * Turns each frame's measured time into a wait; the run of fast frames carries over between calls,
 * and trust in vsync, once lost, stays lost.
 */
#include "engine/backend/sdl/FramePacer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace eng {

FramePacer::FramePacer(int targetFrameRate, bool vsync)
    : _frame(targetFrameRate > 0 ? 1.0 / targetFrameRate : 0), _trustVsync(vsync) {}

double FramePacer::WaitAfter(double frameSeconds) {
    if (_frame <= 0 || !std::isfinite(frameSeconds)) return 0;
    if (_trustVsync) {
        // At 60 frames a second the limit is 16.7 / 2.5, about 6.7 ms; a single slower frame
        // restarts the count.
        _fastFrames = frameSeconds < _frame / kFastFactor ? _fastFrames + 1 : 0;
        if (_fastFrames < kFastFramesToDistrust) return 0;
        _trustVsync = false;
        Log::Info("Vsync is not pacing the frames (" +
                  std::to_string(int(std::lround(1.0 / std::max(frameSeconds, 1e-6)))) +
                  " a second): the game paces them to " + std::to_string(int(std::lround(1.0 / _frame))));
    }
    return std::max(0.0, _frame - frameSeconds);
}

}  // namespace eng
