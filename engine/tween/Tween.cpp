// Tween and Sequence handles: each call finds its record in the current world's runner and
// does nothing when the tween has ended.
#include "engine/tween/Tween.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/tween/TweenRunner.h"
#include "engine/tween/WaitTween.h"

namespace eng {

namespace {
// Turns calls on tween and sequence handles into edits of pooled records. Setters write into the
// record directly, and the runner reads it when it next advances; killing, placing and waiting go
// through the runner itself. Record pointers are looked up anew in each call and not kept.
// ValidTime rewrites a bad time to 0 in place, so callers go on with the argument and ignore the
// result.
bool ValidTime(float& seconds, const char* what) {
    if (std::isfinite(seconds) && seconds >= 0) return true;
    Log::Warning(std::string("Tweens: ") + what + " below zero or not a finite number; using 0");
    seconds = 0;
    return false;
}
}  // namespace

TweenTarget::TweenTarget(Transform& t) : object(&t.Owner()) {}

// Writes the runner out even when it is null, so callers may leave their pointer unset; a record
// that is found implies a runner.
TweenRecord* Tween::Record(TweenRunner** runnerOut) const {
    TweenRunner* runner = TweenRunner::Current();
    if (runnerOut) *runnerOut = runner;
    return runner ? runner->Find(_index, _generation) : nullptr;
}

bool Tween::IsActive() const {
    TweenRunner* runner;
    TweenRecord* r = Record(&runner);
    return r && runner->IsAlive(*r);
}

bool Tween::IsPlaying() const {
    TweenRunner* runner;
    TweenRecord* r = Record(&runner);
    return r && runner->IsPlaying(*r);
}

Tween& Tween::Pause() {
    if (TweenRecord* r = Record(); r && r->parent == kNoTweenParent) r->paused = true;
    return *this;
}

Tween& Tween::Play() {
    if (TweenRecord* r = Record(); r && r->parent == kNoTweenParent) r->paused = false;
    return *this;
}

void Tween::Kill(bool complete) {
    TweenRunner* runner;
    if (TweenRecord* r = Record(&runner)) runner->Kill(*r, complete);
}

Tween& Tween::SetEase(Ease ease) {
    if (TweenRecord* r = Record()) {
        r->ease = ease;
        // Advance prefers the curve while this flag is set, so the ease would otherwise have no
        // effect.
        r->useCurve = false;
    }
    return *this;
}

Tween& Tween::SetCurve(const AnimationCurve& curve) {
    if (TweenRecord* r = Record()) {
        if (curve.Empty()) {
            Log::Warning("Tweens: an easing curve without keys; keeping the easing");
            return *this;
        }
        r->curve = curve;
        r->useCurve = true;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (TweenRecord* r = Record()) {
        ValidTime(seconds, "a delay");
        r->delay = seconds;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    // There is one callback per record: a later call replaces the earlier one.
    if (TweenRecord* r = Record()) r->onComplete = std::move(fn);
    return *this;
}

float Tween::Duration() const {
    TweenRecord* r = Record();
    return r ? float(r->duration) : 0.0f;
}

Sequence& Sequence::Append(Tween tween) {
    TweenRecord* r = Record();
    // A tween of 0.5 s with a 0.25 s delay, appended to a timeline ending at 1, moves the end to
    // 1.75.
    return r ? Insert(float(r->duration), tween) : *this;
}

Sequence& Sequence::Insert(float seconds, Tween tween) {
    TweenRunner* runner;
    TweenRecord* r = Record(&runner);
    if (!r) return *this;
    ValidTime(seconds, "an insertion time");
    TweenRecord* child = tween.Record();
    if (!child) {
        // Generation 0 marks a default-constructed handle, which is skipped without a warning.
        if (tween._generation != 0) Log::Warning("Sequence: a tween that has already ended was not placed");
        return *this;
    }
    runner->Place(*r, seconds, child, nullptr);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (TweenRecord* r = Record()) {
        ValidTime(seconds, "an interval");
        // Adds no item, only moves the end, so an interval placed last also postpones the
        // sequence's completion.
        r->duration += seconds;
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    TweenRecord* r = Record();
    return r ? InsertCallback(float(r->duration), std::move(fn)) : *this;
}

Sequence& Sequence::InsertCallback(float seconds, std::function<void()> fn) {
    TweenRunner* runner;
    TweenRecord* r = Record(&runner);
    // Advance treats an item without a callback as a child tween, so an empty function is not
    // placed.
    if (!r || !fn) return *this;
    ValidTime(seconds, "a callback time");
    runner->Place(*r, seconds, nullptr, std::move(fn));
    return *this;
}

void TweenWaitArm::operator()(TaskHandle task) const {
    TweenRunner* runner;
    // Finish signals the waiters on completion and on a kill alike.
    if (TweenRecord* r = tween.Record(&runner)) runner->AddWaiter(*r, task);
}

}  // namespace eng
