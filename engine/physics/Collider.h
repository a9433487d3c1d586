// Base of the trigger colliders (SphereCollider, BoxCollider). Every collider is a trigger
// in 3D world space: it never pushes anything, it only reports when it begins to overlap
// another (see PhysicsSystem). A collider registers with its world's PhysicsSystem when it is
// created and leaves it when destroyed; while it or its object is inactive it takes no part
// in contacts or ray casts.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Vec3.h"
#include "engine/physics/ShapeQueries.h"

namespace eng {

class PhysicsSystem;

enum class ColliderShape { Sphere, Box };

// Ray-cast layer masks: bit n selects layer n.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr int kLayerCount = 32;
// A collider on this layer takes part in contacts but is passed over by ray casts unless their
// mask names it: the default mask is every other layer.
inline constexpr int kUnseenByRaysLayer = kLayerCount - 1;
inline constexpr uint32_t kDefaultRayLayers = kAllLayers & ~(1u << kUnseenByRaysLayer);

class Collider : public Component {
public:
    ~Collider() override;

    ColliderShape Shape() const { return _shape; }

    // Offset of the shape's centre in the object's local space (scaled and turned with it).
    Vec3 Center() const { return _center; }
    // Whether the centre is the object's origin.
    bool Centred() const { return _centred; }
    void SetCenter(const Vec3& center);

    // 0 .. 31; used by ray casts' layer masks. Contacts ignore layers.
    int Layer() const { return _layer; }
    void SetLayer(int layer);

    // Contact filter: a pair is tested only when each one's group shares a bit with the other's
    // mask, so objects that can never care about each other cost nothing. By default every
    // collider is in group 1 and meets all groups.
    uint32_t ContactGroup() const { return _contactGroup; }
    uint32_t ContactMask() const { return _contactMask; }
    void SetContactFilter(uint32_t group, uint32_t mask);

    // True while a Body on the same object is active and enabled.
    bool HasBody() const { return _hasBody; }

    // The next contact pass tests this collider where it stands instead of sweeping it from
    // where it stood at the last pass. For teleports, which are not movement.
    void ResetSweep() {
        _hasLast = false;
        Touch();
    }

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

    // Re-reads whether a Body is present (Body calls it on its hooks).
    void RefreshBody();

protected:
    explicit Collider(ColliderShape shape) : _shape(shape) { _hearsDestroyMark = true; }
    void OnDestroyMarked() override { Touch(); }
    // Something the contact pass reads changed: it looks at this collider again next time.
    void Touch() {
        if (_system) _watch.Mark(kTouched);
    }

private:
    friend class PhysicsSystem;
    // The system's own bits in the watch's flags, beside the transform's.
    static constexpr uint8_t kTouched = 4;  // anything but its pose: read it all again
    static constexpr uint8_t kAgain = 8;    // it moved at the last pass: its sweep ends there

    ColliderShape _shape;
    Vec3 _center{};
    bool _centred = true;  // _center is zero
    int _layer = 0;
    uint32_t _contactGroup = 1;
    uint32_t _contactMask = kAllLayers;
    bool _filterChanged = false;  // the next pass tests it even if it stood still
    bool _hasBody = false;
    // Bookkeeping of the contact pass (the shapes themselves are in the system's records).
    bool _hasLast = false;  // the record holds the shape at the previous pass
    bool _warnedBadShape = false;
    int _slot = -1;    // its record in the system, while registered
    PoseWatch _watch;  // on the object's transform and the system's queue, while registered
    uint32_t _serial = 0;
    PhysicsSystem* _system = nullptr;
};

}  // namespace eng
