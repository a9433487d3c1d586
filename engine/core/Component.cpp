/*
 * Passes a component's requests on to its object and its world, which do the work; the only state
 * changed here is the enabled flag. Everything reached through _owner, which starts out null,
 * needs an owner to have been set first.
 */
#include "engine/core/Component.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace eng {

Transform& Component::GetTransform() const {
    return _owner->GetTransform();
}
World& Component::GetWorld() const {
    return _owner->GetWorld();
}

void Component::SetEnabled(bool enabled) {
    // Setting the value it already has stops here, so the world hears only of real changes. The
    // flag is stored before the world is told, so ActiveAndEnabled already answers with it during
    // that call.
    if (_enabled == enabled) return;
    _enabled = enabled;
    GetWorld().SetComponentEnabled(*this, enabled);
}

bool Component::ActiveAndEnabled() const {
    return _enabled && _owner->ActiveInHierarchy() && !_due.destroyPending;
}

TaskHandle Component::StartTask(Task task) {
    return GetWorld().Tasks().Start(*this, std::move(task));
}
void Component::StopTask(TaskHandle h) {
    GetWorld().Tasks().Stop(h);
}
void Component::StopAllTasks() {
    GetWorld().Tasks().StopAllOf(*this);
}
bool Component::IsTaskRunning(TaskHandle h) const {
    return GetWorld().Tasks().IsRunning(h);
}

void Component::Invoke(std::string name, float seconds, std::function<void()> fn) {
    GetWorld().AddInvoke(*this, std::move(name), seconds, std::move(fn));
}
void Component::CancelInvoke(std::string_view name) {
    GetWorld().CancelInvoke(*this, name);
}
void Component::CancelAllInvokes() {
    GetWorld().CancelAllInvokes(*this);
}
bool Component::IsInvoking(std::string_view name) const {
    return GetWorld().IsInvoking(*this, name);
}

}  // namespace eng
