// A box trigger: a centre offset and a size in the object's local space. The box follows the
// object's position, world scale and its turn about the z axis; turns about other axes are
// ignored (the box stays upright in z), which suits walls and screen edges standing in the
// play plane.
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ShapeQueries.h"
#include "engine/physics/WorldFrame.h"

namespace eng {

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    explicit BoxCollider(const Vec3& size) : Collider(ColliderShape::Box) { SetSize(size); }

    Vec3 Size() const { return _size; }
    // Negative or non-finite extents are logged and read as 0.
    void SetSize(const Vec3& size);

    // The box in world space, as it stands now.
    WorldBox WorldShape() const { return ShapeIn(WorldFrame::Of(Owner().GetTransform())); }
    // The box for its object's world frame.
    WorldBox ShapeIn(const WorldFrame& f) const;

private:
    Vec3 _size{1, 1, 1};
};

}  // namespace eng
