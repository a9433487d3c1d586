// TouchInput: the raw event queue, the finger table and the listener lists.
#include "engine/input/TouchInput.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace eng {

namespace {

// Turns queued raw touch events into finger state and listener calls, once per input phase.
// RunPhase saves the fingers' last positions, applies the pushed batch, then the script steps that
// are due, and last raises Update for the fingers still down. Apply routes an event to the down,
// up or move handling, which edits _fingers and tells the raw observer. Downs and ups are raised
// at once, while a move reaches listeners through the frame's Update.
bool IsFinite(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

std::string FingerName(int id) {
    return id == TouchInput::kMouseFingerId ? std::string("the mouse") : "finger " + std::to_string(id);
}

}  // namespace

const char* TouchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Down:
            return "down";
        case TouchPhase::Move:
            return "move";
        case TouchPhase::Up:
            return "up";
    }
    return "?";
}

void TouchInput::Push(int fingerId, TouchPhase phase, Vec2 position) {
    // RunPhase clears the warning flag when it takes the queue, so one batch logs this at most
    // once.
    if (_queue.size() >= kMaxQueuedEvents) {
        // A runaway backend; keep the frame's cost bounded.
        if (!_warnedQueueFull)
            Log::Warning("TouchInput: too many touch events in one frame; the rest are dropped");
        _warnedQueueFull = true;
        return;
    }
    _queue.push_back({fingerId, phase, position});
}

// A storm of bad touches (a broken driver, thousands of fingers) must not flood the log: a
// few lines a second, then one line with how many were left out.
void TouchInput::Warn(const std::string& what) {
    // Frames 0 to 59 are window 0 and frames 60 to 119 window 1. The summary of left-out lines is
    // written by the first warning of a later window, not when a window ends.
    const uint64_t window = _world.Clock().frameCount / kWarningWindowFrames;
    if (window != _warningWindow) {
        if (_warningsLeftOut > 0)
            Log::Warning("TouchInput: " + std::to_string(_warningsLeftOut) +
                         " more bad touch events were not logged");
        _warningWindow = window;
        _warningsInWindow = 0;
        _warningsLeftOut = 0;
    }
    if (_warningsInWindow < kMaxWarningsPerWindow) {
        ++_warningsInWindow;
        Log::Warning("TouchInput: " + what);
    } else {
        ++_warningsLeftOut;
    }
}

void TouchInput::LiftAll() {
    // Apply tests liftAll first, so the id and position here are unused. The entry goes past
    // Push's size limit and keeps its place in the order: a down pushed after it stays down.
    _queue.push_back({0, TouchPhase::Up, {}, true});
}

void TouchInput::Play(const ScriptedFinger& script) {
    for (const auto& s : script.Steps())
        _scripted.push_back({s.frame, {script.FingerId(), s.phase, s.position}});
    // RunPhase takes the due steps from the front, so the list must be sorted. The sort must be
    // stable too: a down and an up on the same frame have to stay in the order they were added.
    std::stable_sort(_scripted.begin(), _scripted.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
}

TouchInput::ListenerId TouchInput::Subscribe(FingerEvent event, Handler handler, Component* owner) {
    return _listeners[size_t(event)].Subscribe(std::move(handler), owner);
}

void TouchInput::Unsubscribe(ListenerId id) {
    for (Signal<const Finger&>& signal : _listeners)
        if (signal.Unsubscribe(id)) return;
}

const Finger* TouchInput::FindFinger(int fingerId) const {
    for (const Finger& f : _fingers)
        if (f.id == fingerId) return &f;
    return nullptr;
}

Finger* TouchInput::Find(int fingerId) {
    for (Finger& f : _fingers)
        if (f.id == fingerId) return &f;
    return nullptr;
}

void TouchInput::RunPhase(World& world, Phase) {
    const uint64_t frame = world.Clock().frameCount;
    // Done before any event, so that ScreenDelta covers the whole frame: moves from x = 100 to 110
    // and then 130 give a delta of 30.
    for (Finger& f : _fingers) f.lastScreenPosition = f.screenPosition;

    // Listeners may push more events: those wait for the next frame.
    _batch.clear();
    // Handlers can push while the batch is walked, which could reallocate _queue under the loop.
    // The swap also gives _queue the old batch's storage.
    _batch.swap(_queue);
    _warnedQueueFull = false;
    for (const RawEvent& e : _batch) Apply(e, frame);

    auto due = std::find_if(_scripted.begin(), _scripted.end(),
                            [frame](const ScriptedEvent& s) { return s.frame > frame; });
    // Copied out and erased before being applied, because a listener may call Play, which changes
    // _scripted.
    std::vector<ScriptedEvent> now(_scripted.begin(), due);
    _scripted.erase(_scripted.begin(), due);
    for (const ScriptedEvent& s : now) Apply(s.event, frame);

    // Every finger still down gets its update, the ones that went down this frame included.
    // The ids are kept in a member, so that a held finger costs no allocation a frame.
    _updateIds.clear();
    for (const Finger& f : _fingers) _updateIds.push_back(f.id);
    for (int id : _updateIds) {
        Finger* f = Find(id);
        if (!f) continue;
        // Asked again each frame, so a finger that rests still follows a change in the hit test's
        // answer.
        f->isOverGui = IsOverGui(f->screenPosition);
        Finger copy = *f;
        Dispatch(FingerEvent::Update, copy);
    }
}

void TouchInput::Apply(const RawEvent& e, uint64_t frame) {
    if (e.liftAll) {
        // ApplyUp erases from _fingers, so the ids are collected first and each finger is looked
        // up again.
        std::vector<int> ids;
        for (const Finger& f : _fingers) ids.push_back(f.id);
        for (int id : ids)
            if (const Finger* f = Find(id)) ApplyUp({id, TouchPhase::Up, f->screenPosition}, frame);
        return;
    }
    switch (e.phase) {
        case TouchPhase::Down:
            ApplyDown(e, frame);
            break;
        case TouchPhase::Up:
            ApplyUp(e, frame);
            break;
        case TouchPhase::Move: {
            Finger* f = Find(e.fingerId);
            if (!f) return;  // hover moves and moves of dropped fingers mean nothing here
            if (!IsFinite(e.position)) {
                Warn(FingerName(e.fingerId) + " moved to a position that is not a number; ignored");
                return;
            }
            // Only the position changes here; isOverGui is brought up to date by the Update loop
            // or by ApplyUp.
            f->screenPosition = e.position;
            if (_rawObserver) _rawObserver(frame, e.fingerId, TouchPhase::Move, e.position);
            break;
        }
    }
}

void TouchInput::ApplyDown(const RawEvent& e, uint64_t frame) {
    if (!IsFinite(e.position)) {
        Warn(FingerName(e.fingerId) + " went down at a position that is not a number; ignored");
        return;
    }
    if (Finger* f = Find(e.fingerId)) {
        // A lost up; the finger is still the same touch, so it only moves.
        Warn(FingerName(e.fingerId) + " went down twice; taken as a move");
        // startScreenPosition, downFrame and index stay those of the first down, and the observer
        // is told of a move, so a recording holds no second down.
        f->screenPosition = e.position;
        if (_rawObserver) _rawObserver(frame, e.fingerId, TouchPhase::Move, e.position);
        return;
    }
    if (int(_fingers.size()) >= kMaxFingers) {
        Warn("more than " + std::to_string(kMaxFingers) + " fingers; " + FingerName(e.fingerId) + " ignored");
        return;
    }
    // Takes the lowest free index: with 0 and 2 in use the new finger gets 1. The limit above
    // keeps it below kMaxFingers.
    int index = 0;
    while (
        std::any_of(_fingers.begin(), _fingers.end(), [index](const Finger& f) { return f.index == index; }))
        ++index;
    Finger f;
    f.index = index;
    f.id = e.fingerId;
    f.screenPosition = f.lastScreenPosition = f.startScreenPosition = e.position;
    f.down = true;
    f.isOverGui = f.startedOverGui = IsOverGui(e.position);
    f.downFrame = frame;
    // Stored before the dispatch, so that a Down listener already finds it through FindFinger.
    _fingers.push_back(f);
    if (_rawObserver) _rawObserver(frame, e.fingerId, TouchPhase::Down, e.position);
    Dispatch(FingerEvent::Down, f);
}

void TouchInput::ApplyUp(const RawEvent& e, uint64_t frame) {
    auto it =
        std::find_if(_fingers.begin(), _fingers.end(), [&e](const Finger& f) { return f.id == e.fingerId; });
    if (it == _fingers.end()) {
        Warn(FingerName(e.fingerId) + " went up without going down; ignored");
        return;
    }
    // Copied before the erase invalidates the iterator. Up listeners get this copy, and FindFinger
    // no longer finds the finger by then.
    Finger f = *it;
    _fingers.erase(it);
    if (IsFinite(e.position)) {
        f.screenPosition = e.position;
    } else {
        // Still lift it, or it would stay down for good.
        Warn(FingerName(e.fingerId) + " went up at a position that is not a number; lifted where it was");
    }
    f.down = false;
    f.isOverGui = IsOverGui(f.screenPosition);
    // Passes the finger's position rather than the event's, so the observer gets a finite one even
    // when the event's was not.
    if (_rawObserver) _rawObserver(frame, e.fingerId, TouchPhase::Up, f.screenPosition);
    Dispatch(FingerEvent::Up, f);
}

void TouchInput::Dispatch(FingerEvent event, const Finger& finger) {
    _listeners[size_t(event)].Raise(finger);
}

}  // namespace eng
