// A sphere trigger: a centre offset and a radius in the object's local space. The radius is
// scaled by the largest of the object's world scale factors, so a scaled bubble keeps a
// round collider that holds its whole picture.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ShapeQueries.h"
#include "engine/physics/WorldFrame.h"

namespace eng {

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    explicit SphereCollider(float radius) : Collider(ColliderShape::Sphere) { SetRadius(radius); }

    float Radius() const { return _radius; }
    // Negative or non-finite radii are logged and read as 0.
    void SetRadius(float radius);

    // The sphere in world space, as it stands now.
    WorldSphere WorldShape() const { return ShapeIn(WorldFrame::Of(Owner().GetTransform())); }
    // The sphere for its object's world frame.
    WorldSphere ShapeIn(const WorldFrame& f) const {
        Vec3 c = Center();
        return ShapeAt(c == Vec3{} ? f.position : f.position + f.rotation * Vec3::Scale(f.scale, c), f.scale);
    }
    // The sphere with its centre at `position` and its object's world `scale`.
    WorldSphere ShapeAt(const Vec3& position, const Vec3& scale) const {
        float k = std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
        return {position, _radius * k};
    }

private:
    float _radius = 0.5f;
};

}  // namespace eng
