/*
 * Plays back the touch script, one frame per poll: PollEvents advances the frame counter, hands
 * over the touches due by then, and returns false after Quit or at the frame limit.
 */
#include "engine/backend/headless/HeadlessPlatform.h"

#include <algorithm>

namespace eng {

bool HeadlessPlatform::PollEvents(PlatformEvents& events) {
    if (_quit || (_frameLimit && _frame >= _frameLimit)) return false;
    ++_frame;
    // Sorted only until the first touch is delivered; the stable sort keeps Queue order within a
    // frame. Later additions wait behind those already queued.
    if (_next == 0)
        std::stable_sort(_script.begin(), _script.end(),
                         [](const ScriptedTouch& a, const ScriptedTouch& b) { return a.frame < b.frame; });
    while (_next < _script.size() && _script[_next].frame <= _frame) {
        const ScriptedTouch& t = _script[_next++];
        switch (t.phase) {
            case ScriptedTouch::Phase::Down:
                events.FingerDown(t.finger, t.position);
                break;
            case ScriptedTouch::Phase::Move:
                events.FingerMove(t.finger, t.position);
                break;
            case ScriptedTouch::Phase::Up:
                events.FingerUp(t.finger, t.position);
                break;
        }
    }
    return true;
}

}  // namespace eng
