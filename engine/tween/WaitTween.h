// Lets a task wait for a tween or sequence:
//
//   co_await eng::WaitTween(sequence);   // resumes when it completes or is killed
//
// A tween that has already ended (or a handle to nothing) does not suspend the task at all.
// The task resumes inside the tween phase of the frame in which the tween ends, after the
// tween's own completion callback.
#pragma once

#include "engine/core/Task.h"
#include "engine/tween/Tween.h"

namespace eng {

struct TweenWaitArm {
    Tween tween;
    // Registers the suspended task with the tween's runner, which signals it at the end.
    void operator()(TaskHandle task) const;
};

inline WaitSignal<TweenWaitArm> WaitTween(Tween tween) {
    bool ended = !tween.IsActive();
    return WaitSignal<TweenWaitArm>{TweenWaitArm{tween}, ended};
}

}  // namespace eng
