// Handles to running tweens and sequences.
//
//   eng::Tween t = eng::Tweens::MoveTo(shot.GetTransform(), point, 0.25f).SetEase(eng::Ease::InQuad);
//   eng::Sequence s = eng::Tweens::NewSequence();
//   s.Insert(0, eng::Tweens::MoveTo(a, mid, d)).InsertCallback(d * 0.75f, [] { ... }).OnComplete(done);
//
// A handle is an index and a generation into the current world's TweenRunner: it is cheap to
// copy, and once its tween has completed, been killed or lost its target it reads as inactive
// and every call on it does nothing. A default-constructed handle is such a handle too.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Ease.h"

namespace eng {

class Component;
class SceneObject;
class Transform;
class TweenRunner;
struct TweenRecord;

class Tween {
public:
    Tween() = default;

    // Not yet completed or killed, and its target (if it has one) still alive.
    bool IsActive() const;
    // Active and neither it nor a sequence holding it is paused.
    bool IsPlaying() const;

    // Pausing holds the tween where it is; Play goes on from there. A tween placed in a sequence
    // is driven by that sequence, so these only apply to the outermost one.
    Tween& Pause();
    Tween& Play();
    // Without `complete` the tween stops where it is and nothing is called back (tasks waiting
    // for it still resume). With it, the tween jumps to its end first: end values, callbacks.
    void Kill(bool complete = false);

    // Easing of the progress (default OutQuad), or a curve read over 0..1 in its place.
    // Sequences have no easing of their own; their tweens keep theirs.
    Tween& SetEase(Ease ease);
    Tween& SetCurve(const AnimationCurve& curve);
    // Seconds of waiting before the tween starts. Inside a sequence the delay is part of its
    // slot; set it before placing the tween.
    Tween& SetDelay(float seconds);
    // Runs once when the tween reaches its end (not when it is killed without completing).
    Tween& OnComplete(std::function<void()> fn);

    // Seconds from start to end, delay not included; 0 for an inactive handle.
    float Duration() const;

    bool operator==(const Tween&) const = default;

private:
    friend class Sequence;
    friend class TweenRunner;
    friend struct TweenWaitArm;
    Tween(uint32_t index, uint32_t generation) : _index(index), _generation(generation) {}
    TweenRecord* Record(TweenRunner** runner = nullptr) const;

    uint32_t _index = 0;
    uint32_t _generation = 0;  // 0: never refers to a tween
};

// A timeline of tweens, nested sequences and callbacks. Items start at their time on the
// sequence's own clock, on the first frame at which that clock reaches it; a sequence ends
// when its last item has. Items are owned: killing the sequence kills what it holds.
class Sequence : public Tween {
public:
    Sequence() = default;

    // At the current end of the timeline (the latest end of anything placed so far).
    Sequence& Append(Tween tween);
    // At `seconds` from the sequence's start; the timeline grows to hold it.
    Sequence& Insert(float seconds, Tween tween);
    // Lengthens the timeline by `seconds`, so that the next Append starts later.
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float seconds, std::function<void()> fn);

    Sequence& Pause() {
        Tween::Pause();
        return *this;
    }
    Sequence& Play() {
        Tween::Play();
        return *this;
    }
    Sequence& SetDelay(float seconds) {
        Tween::SetDelay(seconds);
        return *this;
    }
    Sequence& OnComplete(std::function<void()> fn) {
        Tween::OnComplete(std::move(fn));
        return *this;
    }
    void SetEase(Ease) = delete;
    void SetCurve(const AnimationCurve&) = delete;

private:
    friend class TweenRunner;
    Sequence(uint32_t index, uint32_t generation) : Tween(index, generation) {}
};

// What a tween works on: it dies, silently, when this object or component is destroyed.
struct TweenTarget {
    TweenTarget(SceneObject& o) : object(&o) {}
    TweenTarget(Component& c) : component(&c) {}
    TweenTarget(Transform& t);
    SceneObject* object = nullptr;
    Component* component = nullptr;
};

}  // namespace eng
