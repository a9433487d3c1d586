// Collider: registration with the world's PhysicsSystem and the shapes' world forms.
#include "engine/physics/Collider.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Body.h"
#include "engine/physics/PhysicsSystem.h"

namespace eng {

Collider::~Collider() {
    // Normally OnDestroyed has unregistered already; this covers objects freed without hooks.
    if (_system) _system->Unregister(*this);
}

void Collider::SetCenter(const Vec3& center) {
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) {
        Log::Warning("Collider: ignoring a non-finite centre");
        return;
    }
    _center = center;
    _centred = center == Vec3{};
    Touch();
}

void Collider::SetLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) {
        Log::Warning("Collider: layer " + std::to_string(layer) + " is outside 0..31, using 0");
        layer = 0;
    }
    _layer = layer;
}

void Collider::SetContactFilter(uint32_t group, uint32_t mask) {
    if (group == _contactGroup && mask == _contactMask) return;
    _contactGroup = group;
    _contactMask = mask;
    _filterChanged = true;
    Touch();
}

void Collider::OnCreated() {
    RefreshBody();
    GetWorld().System<PhysicsSystem>().Register(*this);
}

// Coming back into play is not movement: no sweep from where it was left.
void Collider::OnEnabled() {
    _hasLast = false;
    Touch();
}
void Collider::OnDisabled() {
    _hasLast = false;
    Touch();
}

void Collider::OnDestroyed() {
    if (_system) _system->Unregister(*this);
}

void Collider::RefreshBody() {
    const bool had = _hasBody;
    _hasBody = false;
    for (const auto& c : Owner().Components())
        if (auto* b = dynamic_cast<Body*>(c.get()); b && b->ActiveAndEnabled()) _hasBody = true;
    if (_hasBody != had) Touch();
}

}  // namespace eng
