// A behaviour attached to a SceneObject. The world calls its hooks:
//   OnCreated    when added, or when its template is instantiated (at once)
//   OnEnabled    when it or its object becomes active in the hierarchy
//   OnDisabled   when it or its object stops being active, and before destruction
//   OnStarted    once, at the start of the first update pass in which it is active
//   OnUpdate     every frame while active and enabled, in creation order
//   OnTriggerContact  when one of its object's colliders begins to overlap another
//   OnDestroyed  at the end of the frame in which it (or its object) was destroyed
//   OnApplicationPause  when the application loses or regains focus
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace eng {

class SceneObject;
class Transform;
class World;
class Collider;

class Component : public Object {
public:
    ~Component() override = default;

    SceneObject& Owner() const { return *_owner; }
    Transform& GetTransform() const;
    World& GetWorld() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool ActiveAndEnabled() const;
    bool IsDestroyPending() const { return _due.destroyPending; }

    // Frame-stepped tasks owned by this component (see Task.h).
    TaskHandle StartTask(Task task);
    void StopTask(TaskHandle h);
    void StopAllTasks();
    bool IsTaskRunning(TaskHandle h) const;

    // Runs `fn` after `seconds` of scaled time; the name serves cancelling and querying.
    void Invoke(std::string name, float seconds, std::function<void()> fn);
    void CancelInvoke(std::string_view name);
    void CancelAllInvokes();
    bool IsInvoking(std::string_view name) const;

    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual void OnStarted() {}
    // Not overridden, it does nothing: a class that inherits it is left out of the update pass
    // when added (AddComponent), and should one reach here, its first call leaves it out too.
    virtual void OnUpdate() { _noUpdate = true; }
    virtual void OnTriggerContact(Collider& /*other*/) {}
    virtual void OnDestroyed() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

protected:
    // For classes that keep state on whether they are in play (colliders): destruction marks
    // a component at once but runs its hooks only at the end of the frame. Called only for
    // classes that set `_hearsDestroyMark`.
    virtual void OnDestroyMarked() {}
    bool _hearsDestroyMark = false;

private:
    friend class World;
    friend class SceneObject;
    SceneObject* _owner = nullptr;
    bool _enabled = true;
    bool _created = false;  // OnCreated has run
    // What the update pass asks of every component, side by side so that it reads them as one
    // word (World::UpdateDue).
    struct Due {
        bool hookEnabled = false;  // OnEnabled ran more recently than OnDisabled
        bool started = false;
        bool destroyPending = false;
        bool unused = false;  // stays false
    } _due;
    bool _inStartQueue = false;
    bool _noUpdate = false;  // its class has no update of its own
    size_t _worldSlot = 0;   // index in the world's creation-ordered list
    static constexpr size_t kNoSlot = ~size_t(0);
    void MarkDestroyPending() {
        if (_due.destroyPending) return;
        _due.destroyPending = true;
        if (_hearsDestroyMark) OnDestroyMarked();
    }
    size_t _updateSlot = kNoSlot;  // index in the world's update list, while in it
};

}  // namespace eng
