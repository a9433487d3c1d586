// Body: keeps its object's colliders informed of whether a Body is present.
#include "engine/physics/Body.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

namespace eng {

void Body::OnEnabled() {
    RefreshColliders();
}
void Body::OnDisabled() {
    RefreshColliders();
}

void Body::RefreshColliders() {
    for (Collider* c : Owner().GetComponents<Collider>()) c->RefreshBody();
}

}  // namespace eng
