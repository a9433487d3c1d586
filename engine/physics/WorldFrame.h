// WorldFrame: an object's world position, rotation and scale, computed the way Transform
// computes them, with a one-entry cache of the parent's frame. A contact pass or a ray cast
// reads hundreds of colliders whose objects mostly share a parent (the chain's bubbles), and
// nothing moves while it reads, so the parent's frame is worked out once instead of per child.
#pragma once

#include "engine/core/Transform.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

namespace eng {

struct WorldFrame {
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};

    static WorldFrame Of(const Transform& t) { return {t.Position(), t.Rotation(), t.LossyScale()}; }
};

// Valid only while no transform changes: one pass, no hooks in between.
class WorldFrameCache {
public:
    // `withRotation` false leaves `rotation` unset, for shapes that do not turn.
    WorldFrame Of(const Transform& t, bool withRotation = true) {
        const Transform* p = t.Parent();
        if (!p) return {t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
        if (p != _parent) {
            _parent = p;
            _frame = WorldFrame::Of(*p);
            _unturned = _frame.rotation == Quat{};
        }
        Vec3 local = Vec3::Scale(_frame.scale, t.LocalPosition());
        WorldFrame f;
        f.position = _frame.position + (_unturned ? local : _frame.rotation * local);
        if (withRotation) f.rotation = _unturned ? t.LocalRotation() : _frame.rotation * t.LocalRotation();
        f.scale = Vec3::Scale(_frame.scale, t.LocalScale());
        return f;
    }

private:
    const Transform* _parent = nullptr;
    WorldFrame _frame;
    bool _unturned = true;
};

}  // namespace eng
