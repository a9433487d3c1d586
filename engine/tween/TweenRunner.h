// The world system that owns every tween and sequence of a world and advances them once per
// frame in Phase::Tweens, on scaled time. Records are pooled and reused, and their storage
// (callbacks aside) is kept, so steady frames with running tweens allocate nothing.
//
// Game code makes tweens with eng::Tweens and holds them through eng::Tween handles; the
// record type and the functions below the marker are the module's plumbing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Task.h"
#include "engine/core/World.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/CatmullRomPath.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace eng {

enum class TweenKind : uint8_t {
    Float,
    Position,
    LocalPosition,
    LocalZ,
    Scale,
    ScaleY,
    Color,
    Path,
    Sequence
};

inline constexpr uint32_t kNoTweenParent = UINT32_MAX;

struct TweenItem {
    double start = 0;  // on the sequence's clock
    Tween child;       // the tween or sequence placed here; none for a callback
    std::function<void()> callback;
    bool done = false;
};

struct TweenRecord {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool live = false;
    TweenKind kind = TweenKind::Float;
    bool started = false;  // start values taken
    bool paused = false;
    uint32_t parent = kNoTweenParent;
    uint64_t createdFrame = 0;

    bool hasObject = false, hasComponent = false;
    Ref<SceneObject> object;
    Ref<Component> component;
    Transform* transform = nullptr;  // of `object`; only used while it is alive

    double elapsed = 0;  // own clock of an outermost tween, delay included
    double delay = 0;
    double duration = 0;
    Ease ease = kDefaultEase;
    bool useCurve = false;
    AnimationCurve curve;

    Vec3 from, to;  // vectors, or a float in x
    Rgba fromColor, toColor;
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<void(Rgba)> setColor;
    CatmullRomPath path;

    std::vector<TweenItem> items;  // sequences, ordered by start
    std::function<void()> onComplete;
    std::vector<TaskHandle> waiters;
};

class TweenRunner final : public WorldSystem {
public:
    static constexpr Phase kPhases[] = {Phase::Tweens};

    explicit TweenRunner(World& world);
    ~TweenRunner() override;
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    void RunPhase(World& world, Phase phase) override;

    // Tweens and sequences alive, nested ones included.
    size_t ActiveCount() const;
    // Records ever made (the pool's size).
    size_t PoolSize() const { return _records.size(); }

    // The current world's runner, or null when there is no world or it never made a tween.
    static TweenRunner* Current();

    // ---- Plumbing for Tween, Sequence, Tweens and WaitTween.
    TweenRecord& Create(TweenKind kind, const TweenTarget* target, float seconds);
    TweenRecord* Find(uint32_t index, uint32_t generation) const;
    static Tween HandleOf(const TweenRecord& r) { return Tween(r.index, r.generation); }
    static Sequence SequenceOf(const TweenRecord& r) { return Sequence(r.index, r.generation); }
    bool IsAlive(const TweenRecord& r) const;
    bool IsPlaying(const TweenRecord& r) const;
    void Kill(TweenRecord& r, bool complete);
    // Puts `child` (or, without one, `callback`) on the sequence's timeline at `start`; false
    // (and an error line) when the child is already in a sequence or would hold itself.
    bool Place(TweenRecord& sequence, double start, TweenRecord* child, std::function<void()> callback);
    void AddWaiter(TweenRecord& r, TaskHandle task) { r.waiters.push_back(task); }

private:
    // Moves `r` to `time` on its own clock (delay included); `toEnd` forces it to its end.
    void Advance(TweenRecord& r, double time, bool toEnd);
    void Apply(TweenRecord& r, float progress);
    void TakeStartValues(TweenRecord& r);
    // Ends `r` and, for a sequence, what it still holds; runs callbacks only when `completed`.
    void Finish(TweenRecord& r, bool completed);
    void Free(TweenRecord& r);

    World& _world;
    std::vector<std::unique_ptr<TweenRecord>> _records;  // stable addresses; callbacks may add more
    std::vector<uint32_t> _free;
    std::vector<Tween> _outermost;  // outermost tweens in creation order; stale entries are skipped
};

}  // namespace eng
