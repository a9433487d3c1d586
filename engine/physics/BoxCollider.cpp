// BoxCollider: size checks and the box in world space.
#include "engine/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace eng {

void BoxCollider::SetSize(const Vec3& size) {
    Vec3 v = size;
    for (float* f : {&v.x, &v.y, &v.z})
        if (!(*f >= 0) || !std::isfinite(*f)) {
            Log::Warning("BoxCollider: size component " + std::to_string(*f) + " is not a size, using 0");
            *f = 0;
        }
    _size = v;
    Touch();
}

WorldBox BoxCollider::ShapeIn(const WorldFrame& f) const {
    const Vec3& s = f.scale;
    const Quat& q = f.rotation;
    WorldBox b;
    b.center = f.position + q * Vec3::Scale(s, Center());
    b.half = {std::fabs(s.x * _size.x) * 0.5f, std::fabs(s.y * _size.y) * 0.5f,
              std::fabs(s.z * _size.z) * 0.5f};
    // Only the turn in the screen plane counts: where the box's x axis points, seen from z.
    Vec3 ax = q * Vec3::Right();
    float len = std::sqrt(ax.x * ax.x + ax.y * ax.y);
    if (len > 1e-6f) {
        b.cos = ax.x / len;
        b.sin = ax.y / len;
    }
    return b;
}

}  // namespace eng
