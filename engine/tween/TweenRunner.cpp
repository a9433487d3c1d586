// Advancing tweens and sequences, and the pool of their records.
//
// Callbacks, setters and resumed tasks may make, kill or place tweens while a frame is being
// advanced. So records have stable addresses, a record leaves the pool's free list only after
// its end has been fully reported, and after any call out of the runner the record at hand is
// checked again by its generation before it is touched.
#include "engine/tween/TweenRunner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"

namespace eng {

namespace {
// As for task waits: 30 frames of 1/60 s must reach 0.5 s despite float frame times.
constexpr double kSlack = 1e-6;
// Generations are unique across runners, so a handle from an old world never finds a
// record of a new one.
uint32_t g_lastGeneration = 0;
uint32_t NextGeneration() {
    if (++g_lastGeneration == 0) g_lastGeneration = 1;
    return g_lastGeneration;
}

bool TargetAlive(const TweenRecord& r) {
    if (r.hasObject) {
        const SceneObject* o = r.object.Get();
        if (!o || o->IsDestroyPending()) return false;
    }
    if (r.hasComponent) {
        const Component* c = r.component.Get();
        if (!c || c->IsDestroyPending()) return false;
    }
    return true;
}
}  // namespace

TweenRunner::TweenRunner(World& world) : _world(world) {
    _records.reserve(64);
    _outermost.reserve(64);
}

TweenRunner::~TweenRunner() = default;

TweenRunner* TweenRunner::Current() {
    return World::HasCurrent() ? World::Current().FindSystem<TweenRunner>() : nullptr;
}

size_t TweenRunner::ActiveCount() const {
    size_t n = 0;
    for (const auto& r : _records) n += r->live ? 1 : 0;
    return n;
}

TweenRecord* TweenRunner::Find(uint32_t index, uint32_t generation) const {
    if (generation == 0 || index >= _records.size()) return nullptr;
    TweenRecord* r = _records[index].get();
    return r->live && r->generation == generation ? r : nullptr;
}

TweenRecord& TweenRunner::Create(TweenKind kind, const TweenTarget* target, float seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        Log::Warning("Tweens: a duration below zero or not a finite number; using 0");
        seconds = 0;
    }
    TweenRecord* r;
    if (!_free.empty()) {
        r = _records[_free.back()].get();
        _free.pop_back();
    } else {
        _records.push_back(std::make_unique<TweenRecord>());
        r = _records.back().get();
        r->index = uint32_t(_records.size() - 1);
    }
    r->generation = NextGeneration();
    r->live = true;
    r->kind = kind;
    r->started = r->paused = false;
    r->parent = kNoTweenParent;
    r->createdFrame = _world.Clock().frameCount;
    r->hasObject = target && target->object;
    r->hasComponent = target && target->component;
    r->object.Reset(target ? target->object : nullptr);
    r->component.Reset(target ? target->component : nullptr);
    r->transform = nullptr;
    r->elapsed = r->delay = 0;
    r->duration = seconds;
    r->ease = kDefaultEase;
    r->useCurve = false;
    r->from = r->to = {};
    r->fromColor = r->toColor = {};
    _outermost.push_back(HandleOf(*r));
    return *r;
}

bool TweenRunner::IsAlive(const TweenRecord& r) const {
    // A tween held by a sequence also ends with the sequence's target.
    for (const TweenRecord* p = &r;;) {
        if (!p->live || !TargetAlive(*p)) return false;
        if (p->parent == kNoTweenParent) return true;
        p = _records[p->parent].get();
    }
}

bool TweenRunner::IsPlaying(const TweenRecord& r) const {
    if (!IsAlive(r)) return false;
    const TweenRecord* p = &r;
    while (p->parent != kNoTweenParent) p = _records[p->parent].get();
    return !p->paused;
}

void TweenRunner::RunPhase(World& world, Phase) {
    // Targets first: a tween whose target was destroyed this frame must not write to it.
    for (size_t i = 0; i < _records.size(); ++i) {
        TweenRecord& r = *_records[i];
        if (r.live && !TargetAlive(r)) Finish(r, false);
    }
    const FrameClock& clock = world.Clock();
    if (clock.deltaTime > 0) {
        // Tweens made during this pass are appended and wait for the next frame.
        size_t n = _outermost.size();
        for (size_t i = 0; i < n; ++i) {
            TweenRecord* r = Find(_outermost[i]._index, _outermost[i]._generation);
            if (!r || r->parent != kNoTweenParent || r->paused || r->createdFrame >= clock.frameCount)
                continue;
            r->elapsed += clock.deltaTime;
            Advance(*r, r->elapsed, false);
        }
    }
    std::erase_if(_outermost, [this](const Tween& h) {
        const TweenRecord* r = Find(h._index, h._generation);
        return !r || r->parent != kNoTweenParent;
    });
}

void TweenRunner::Advance(TweenRecord& r, double time, bool toEnd) {
    const uint32_t generation = r.generation;
    auto stillHere = [&] { return r.live && r.generation == generation && TargetAlive(r); };
    if (!TargetAlive(r)) {
        Finish(r, false);
        return;
    }
    double local = time - r.delay;
    if (!toEnd && local + kSlack < 0) return;
    bool ends = toEnd || local + kSlack >= r.duration;
    if (!r.started) {
        r.started = true;
        TakeStartValues(r);
        if (!stillHere()) return;
    }
    if (r.kind != TweenKind::Sequence) {
        float progress = ends || r.duration <= 0 ? 1.0f : float(local / r.duration);
        Apply(r, r.useCurve ? r.curve.Evaluate(progress) : Evaluate(r.ease, progress));
        if (!stillHere()) return;
    } else {
        // Items are in start order, so that of two items on one value in one frame the earlier
        // ends before the later takes its start value. A callback may place more items: then
        // the scan starts over (done items are skipped).
        size_t count = r.items.size();
        for (size_t i = 0; i < r.items.size(); ++i) {
            if (r.items[i].done) continue;
            double start = r.items[i].start;
            if (!ends && local + kSlack < start) break;
            if (r.items[i].callback) {
                r.items[i].done = true;
                std::function<void()> fn = std::move(r.items[i].callback);
                r.items[i].callback = nullptr;
                fn();
            } else {
                Tween child = r.items[i].child;
                if (TweenRecord* c = Find(child._index, child._generation)) Advance(*c, local - start, ends);
                if (!stillHere()) return;
                if (!Find(child._index, child._generation)) r.items[i].done = true;
            }
            if (!stillHere()) return;
            if (r.items.size() != count) {
                count = r.items.size();
                i = size_t(-1);
            }
        }
    }
    if (ends) Finish(r, true);
}

void TweenRunner::TakeStartValues(TweenRecord& r) {
    Transform* t = r.transform;
    switch (r.kind) {
        case TweenKind::Position:
            r.from = t->Position();
            break;
        case TweenKind::LocalPosition:
            r.from = t->LocalPosition();
            break;
        case TweenKind::LocalZ:
            r.from.x = t->LocalPosition().z;
            break;
        case TweenKind::Scale:
            r.from = t->LocalScale();
            break;
        case TweenKind::ScaleY:
            r.from.x = t->LocalScale().y;
            break;
        case TweenKind::Float:
            r.from.x = r.getFloat ? r.getFloat() : 0.0f;
            break;
        case TweenKind::Color:
        case TweenKind::Path:
        case TweenKind::Sequence:
            break;
    }
}

void TweenRunner::Apply(TweenRecord& r, float e) {
    Transform* t = r.transform;
    switch (r.kind) {
        case TweenKind::Position:
            t->SetPosition(Vec3::LerpUnclamped(r.from, r.to, e));
            break;
        case TweenKind::LocalPosition:
            t->SetLocalPosition(Vec3::LerpUnclamped(r.from, r.to, e));
            break;
        case TweenKind::LocalZ: {
            Vec3 p = t->LocalPosition();
            p.z = LerpUnclamped(r.from.x, r.to.x, e);
            t->SetLocalPosition(p);
            break;
        }
        case TweenKind::Scale:
            t->SetLocalScale(Vec3::LerpUnclamped(r.from, r.to, e));
            break;
        case TweenKind::ScaleY: {
            Vec3 s = t->LocalScale();
            s.y = LerpUnclamped(r.from.x, r.to.x, e);
            t->SetLocalScale(s);
            break;
        }
        case TweenKind::Float:
            if (r.setFloat) r.setFloat(LerpUnclamped(r.from.x, r.to.x, e));
            break;
        case TweenKind::Color:
            if (r.setColor) {
                const Rgba& a = r.fromColor;
                const Rgba& b = r.toColor;
                r.setColor({Clamp01(LerpUnclamped(a.r, b.r, e)), Clamp01(LerpUnclamped(a.g, b.g, e)),
                            Clamp01(LerpUnclamped(a.b, b.b, e)), Clamp01(LerpUnclamped(a.a, b.a, e))});
            }
            break;
        case TweenKind::Path:
            if (!r.path.Empty()) t->SetPosition(r.path.PointAtFraction(e));
            break;
        case TweenKind::Sequence:
            break;
    }
}

void TweenRunner::Kill(TweenRecord& r, bool complete) {
    if (!r.live) return;
    if (complete)
        Advance(r, std::numeric_limits<double>::infinity(), true);
    else
        Finish(r, false);
}

void TweenRunner::Finish(TweenRecord& r, bool completed) {
    if (!r.live) return;
    // From here handles read inactive; the slot stays out of the free list until Free.
    r.live = false;
    for (size_t i = 0; i < r.items.size(); ++i) {
        Tween child = r.items[i].child;
        if (TweenRecord* c = Find(child._index, child._generation)) Finish(*c, false);
    }
    if (completed && r.onComplete) {
        std::function<void()> fn = std::move(r.onComplete);
        r.onComplete = nullptr;
        fn();
    }
    for (size_t i = 0; i < r.waiters.size(); ++i) _world.Tasks().Signal(r.waiters[i]);
    Free(r);
}

void TweenRunner::Free(TweenRecord& r) {
    r.object.Reset();
    r.component.Reset();
    r.transform = nullptr;
    r.getFloat = nullptr;
    r.setFloat = nullptr;
    r.setColor = nullptr;
    r.onComplete = nullptr;
    r.items.clear();
    r.waiters.clear();
    r.path.Clear();
    _free.push_back(r.index);
}

bool TweenRunner::Place(TweenRecord& sequence, double start, TweenRecord* child,
                        std::function<void()> callback) {
    if (child) {
        // A sequence inside itself would never end.
        for (const TweenRecord* p = &sequence;; p = _records[p->parent].get()) {
            if (p == child) {
                Log::Error("Sequence: a sequence cannot hold itself");
                return false;
            }
            if (p->parent == kNoTweenParent) break;
        }
        if (child->parent != kNoTweenParent) {
            Log::Error("Sequence: a tween can be placed in one sequence only");
            return false;
        }
    }
    TweenItem item;
    item.start = start;
    double span = 0;
    if (child) {
        // The sequence drives it from now on: its own clock and pause no longer count.
        child->parent = sequence.index;
        child->paused = false;
        child->started = false;
        child->elapsed = 0;
        item.child = HandleOf(*child);
        span = child->delay + child->duration;
    } else {
        item.callback = std::move(callback);
    }
    auto at = std::upper_bound(sequence.items.begin(), sequence.items.end(), start,
                               [](double s, const TweenItem& it) { return s < it.start; });
    sequence.items.insert(at, std::move(item));
    sequence.duration = std::max(sequence.duration, start + span);
    return true;
}

}  // namespace eng
