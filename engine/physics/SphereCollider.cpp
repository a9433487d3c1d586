// SphereCollider: radius checks and the sphere in world space.
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace eng {

void SphereCollider::SetRadius(float radius) {
    if (!(radius >= 0) || !std::isfinite(radius)) {
        Log::Warning("SphereCollider: radius " + std::to_string(radius) + " is not a size, using 0");
        radius = 0;
    }
    _radius = radius;
    Touch();
}

}  // namespace eng
