// The world: every scene object, the frame loop, time, tasks and delayed calls.
//
// One frame (Step), the same in every backend:
//   input events → trigger contacts → start of new components → update of all components
//   → tasks waiting for the next frame or for time → delayed calls → tweens
//   → destruction of what was destroyed this frame → end-of-frame work → drawing.
// Modules above core (input, physics, tween, settings, render) plug into their phase as
// WorldSystems; core knows only the phase they run in.
//
// The world that was constructed last (and is still alive) is the current one, which the
// free functions (Time::Delta, Destroy, ...) use. There is no threading: everything runs
// on the thread that calls Step.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Time.h"

namespace eng {

inline constexpr int kSurvivorScene = -1;

enum class Phase { Input, Contacts, Tweens, EndOfFrame, Draw, Count };

class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void RunPhase(World& world, Phase phase) = 0;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static bool HasCurrent();

    // One frame of `rawSeconds` of real time (capped and scaled by the clock).
    void Step(float rawSeconds);
    // Runs the start hook of every component still waiting for it, and of those that these
    // starts make, now instead of at the next update pass. A scene built at the end of a
    // frame calls it, so that its first drawn frame shows it set up.
    void StartPending();

    FrameClock& Clock() { return _clock; }
    const FrameClock& Clock() const { return _clock; }
    TaskScheduler& Tasks() { return _tasks; }

    // Objects. New objects belong to the active scene.
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    SceneObject& Instantiate(const ObjectTemplate& tmpl, Transform* parent = nullptr);
    SceneObject& Instantiate(const ObjectTemplate& tmpl, const Vec3& position, const Quat& rotation,
                             Transform* parent = nullptr);
    // Takes effect at the end of this frame, after every update; children go too.
    void Destroy(SceneObject& obj);
    void Destroy(Component& c);
    // Waits `seconds` of scaled time, then destroys.
    void Destroy(SceneObject& obj, float seconds);
    // Destroys at once, hooks included (scene unloads, world shutdown).
    void DestroyImmediate(SceneObject& obj);

    // First active object with that name (roots first, then depth first), or null.
    SceneObject* Find(std::string_view name) const;
    std::vector<SceneObject*> FindWithTag(std::string_view tag) const;
    template <class T>
    T* FindComponent() const {
        for (const auto& o : _objects)
            if (o && o->ActiveInHierarchy() && !o->IsDestroyPending())
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    // Root objects of a scene, in creation order.
    std::vector<SceneObject*> Roots(int sceneId) const;
    size_t ObjectCount() const;

    // Loaded-scene bookkeeping for the scene manager.
    int ActiveScene() const { return _activeScene; }
    void SetActiveScene(int sceneId) { _activeScene = sceneId; }
    // Destroys at once every object of `sceneId` (not the survivors).
    void UnloadScene(int sceneId);

    void SendApplicationPause(bool paused);

    // Systems: one instance per type, created on first use and run in its phase(s).
    template <class S>
    S& System() {
        size_t slot = SystemSlot<S>();
        if (slot >= _systems.size()) _systems.resize(slot + 1);
        if (!_systems[slot]) {
            auto s = std::make_unique<S>(*this);
            S& ref = *s;
            _systems[slot] = std::move(s);
            for (Phase p : S::kPhases) _phaseSystems[size_t(p)].push_back(&ref);
            return ref;
        }
        return static_cast<S&>(*_systems[slot]);
    }
    template <class S>
    S* FindSystem() const {
        size_t slot = SystemSlot<S>();
        return slot < _systems.size() ? static_cast<S*>(_systems[slot].get()) : nullptr;
    }

    // Hook plumbing used by SceneObject, Component and Transform.
    void OnComponentAdded(Component& c);
    void OnReparented(SceneObject& obj);
    void RefreshActive(SceneObject& obj);
    void SetComponentEnabled(Component& c, bool enabled);
    void AddInvoke(Component& owner, std::string name, float seconds, std::function<void()> fn);
    void CancelInvoke(const Component& owner, std::string_view name);
    void CancelAllInvokes(const Component& owner);
    bool IsInvoking(const Component& owner, std::string_view name) const;

    // Hands `c`'s update to another component, which calls it in its own update (a chain
    // moving all its members in one loop): the pass no longer calls it. ResumeUpdates gives it
    // back, at its place in creation order, from the next pass on.
    void HandOverUpdates(Component& c);
    void ResumeUpdates(Component& c);
    // Whether the pass would update `c` now: started, enabled and active, not being destroyed.
    static bool UpdateDue(const Component& c) {
        static constexpr Component::Due kDue{true, true, false, false};
        uint32_t due, want;
        std::memcpy(&due, &c._due, sizeof due);
        std::memcpy(&want, &kDue, sizeof want);
        return due == want;
    }

private:
    struct Invocation {
        Ref<Component> owner;
        std::string name;
        double elapsed = 0;
        double target = 0;
        uint64_t frame = 0;
        bool done = false;
        std::function<void()> fn;
    };
    struct DelayedDestroy {
        Ref<SceneObject> object;
        double elapsed = 0;
        double target = 0;
        uint64_t frame = 0;
        bool done = false;
    };

    template <class S>
    static size_t SystemSlot() {
        static const size_t slot = NextSystemSlot();
        return slot;
    }
    static size_t NextSystemSlot();

    void RunPhase(Phase p);
    SceneObject& InstantiateAt(const ObjectTemplate& tmpl, Transform* parent, const Vec3* position,
                               const Quat* rotation);
    void StartNewComponents();
    void UpdateComponents();
    void RunInvokes();
    void DestroyPending();
    void MarkForDestroy(SceneObject& obj);
    void DestroyNow(SceneObject& obj);
    void RunCreateHooks(Component& c);
    void UpdateHookState(Component& c);
    void RefreshActiveTree(SceneObject& obj, bool parentActive);
    void RunDestroyHooks(SceneObject& obj);
    void DestroyComponentNow(Component& c);
    void ReleaseObject(SceneObject& obj);
    void CompactComponents();
    void LeaveUpdates(Component& c);
    void RejoinUpdates();

    FrameClock _clock;
    TaskScheduler _tasks;
    std::vector<std::unique_ptr<SceneObject>> _objects;  // null where an object was freed
    std::vector<size_t> _freeObjectSlots;
    std::vector<Component*> _components;  // creation order; null where destroyed
    // The same order, only those whose class may have an update: the update pass runs through
    // this, not through every renderer and collider. Null where gone.
    std::vector<Component*> _updaters;
    std::vector<Component*> _startQueue;
    // Something in the start queue may start or leave: set when a component waiting there is
    // enabled or one goes. Most frames only components of inactive objects wait, untouched.
    bool _startQueueStirred = false;
    std::vector<Ref<Component>> _rejoining;  // handed-over updates coming back next pass
    std::vector<Ref<SceneObject>> _destroyQueue;
    std::vector<Ref<Component>> _componentDestroyQueue;
    std::vector<Invocation> _invokes;
    std::vector<DelayedDestroy> _delayedDestroys;
    std::vector<Component*> _deferredHooks;  // components built inside an instantiation
    int _instantiateDepth = 0;
    uint64_t _nextSerial = 1;
    int _activeScene = 0;
    bool _componentsDirty = false;
    std::vector<std::unique_ptr<WorldSystem>> _systems;
    std::vector<WorldSystem*> _phaseSystems[size_t(Phase::Count)];
    World* _previous = nullptr;
};

// Free forms on the current world.
inline void Destroy(SceneObject& obj) {
    obj.GetWorld().Destroy(obj);
}
inline void Destroy(Component& c) {
    c.GetWorld().Destroy(c);
}
inline void Destroy(SceneObject& obj, float seconds) {
    obj.GetWorld().Destroy(obj, seconds);
}

}  // namespace eng
