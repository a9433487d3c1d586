// FrameRateMeter: the one-second samples and their five-sample mean.
#include "game/utils/FrameRateMeter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace Korvo::Utils {

FloatEvent::Handle FloatEvent::Subscribe(Listener listener) {
    if (!listener) return 0;
    Handle h = _next++;
    _listeners.emplace_back(h, std::move(listener));
    return h;
}

void FloatEvent::Unsubscribe(Handle handle) {
    std::erase_if(_listeners, [&](const auto& l) { return l.first == handle; });
}

void FloatEvent::Raise(float value) const {
    // Listeners may (un)subscribe while we call them: walk a snapshot of the handles and call
    // each one only if it is still there.
    std::vector<Handle> handles;
    handles.reserve(_listeners.size());
    for (const auto& l : _listeners) handles.push_back(l.first);
    for (Handle h : handles) {
        auto it =
            std::find_if(_listeners.begin(), _listeners.end(), [&](const auto& l) { return l.first == h; });
        if (it == _listeners.end()) continue;
        Listener fn = it->second;  // a copy: the listener may remove itself
        fn(value);
    }
}

void FrameRateMeter::FPSUpdate() {
    if (paused > 0) {
        --paused;
        return;
    }
    if (!eng::World::HasCurrent()) return;
    const float dt = eng::Time::UnscaledDelta();
    // Every frame counts, one that took no time too; a time that is no number adds nothing.
    Measure(std::isfinite(dt) && dt > 0 ? dt : 0.0f);
}

void FrameRateMeter::Measure(float unscaledDeltaTime) {
    _fpsCounter += 1;
    _fpsDeltaTimeAccumulated += unscaledDeltaTime;
    if (_fpsDeltaTimeAccumulated < 1) return;

    // The frames of about one second: the time past the second is taken off the count and
    // starts the next sample.
    const float over = _fpsDeltaTimeAccumulated - 1;
    _fpsCounter -= over;
    _fpsHistory[_fpsHistoryIndex] = _fpsCounter;
    _fpsHistoryIndex += 1;
    if (_fpsHistoryIndex >= HISTORY_SIZE) {
        _fpsHistoryIndex = 0;
        float sum = 0;
        for (float s : _fpsHistory) sum += s;
        _fpsAvg = sum / HISTORY_SIZE;
        OnCheck.Raise(_fpsAvg);
    }
    _fpsCounter = over;
    _fpsDeltaTimeAccumulated = over;
}

void FrameRateMeter::Reset() {
    paused = PAUSE_ON_SCENE_LOAD;
    OnCheck.Clear();
    _fpsDeltaTimeAccumulated = 0;
    _fpsCounter = 0;
    _fpsHistoryIndex = 0;
    _fpsHistory = {};
    _fpsAvg = 60;
}

}  // namespace Korvo::Utils
