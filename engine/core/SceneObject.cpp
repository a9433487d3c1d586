/*
 * Reports active-flag changes and new components to the world, and reads and writes the scene id
 * at the root of the tree, so a child answers with its root's scene.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/World.h"

namespace eng {

SceneObject::SceneObject(World& world, std::string name)
    : _world(world), _name(std::move(name)), _transform(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    _world.RefreshActive(*this);
}

int SceneObject::SceneId() const {
    const Transform* t = &_transform;
    while (t->Parent()) t = t->Parent();
    return t->Owner()._scene;
}

void SceneObject::SurviveSceneLoads() {
    _transform.Root()->Owner()._scene = kSurvivorScene;
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
    c->_owner = this;
    // Taken before the move below, which leaves `c` null.
    Component& ref = *c;
    _components.push_back(std::move(c));
    _world.OnComponentAdded(ref);
}

}  // namespace eng
