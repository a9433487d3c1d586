// Position, rotation and scale of a scene object, local to its parent, and the tree of
// parents and children. Part of every SceneObject; world values are computed on demand.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

namespace eng {

class SceneObject;

// Where watches put their ids: room for `size` more is kept by its owner (one per watch that
// may be on it), so marking never grows it and a moving object's SetPosition stays a few
// plain stores.
struct PoseQueue {
    uint32_t* slots = nullptr;
    uint32_t size = 0;
};

// One who wants to hear when a transform's world pose may have changed (a collider keeping its
// shape's record): the transform puts `id` on `queue` once and ORs what happened into `flags`,
// which stay set until the queue's owner takes them. Bits above the transform's two are the
// owner's own.
struct PoseWatch {
    static constexpr uint8_t kOwnPosition = 1;  // only the transform's own position (so far)
    static constexpr uint8_t kPose = 2;         // its rotation, scale, parent, or one above it
    PoseQueue* queue = nullptr;
    uint32_t id = 0;
    uint8_t flags = 0;  // non-zero while `id` is on the queue
    PoseWatch* next = nullptr;

    void Mark(uint8_t what) {
        if (!flags) {
            queue->slots[queue->size++] = id;
            flags = what;
        } else if (what != kOwnPosition) {  // beside any other mark it tells nothing new
            flags |= what;
        }
    }
};

class Transform {
public:
    explicit Transform(SceneObject& owner) : _owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Owner() const { return _owner; }

    // A position followed by a zero, so it can be read four floats at a time.
    struct alignas(16) Padded {
        Vec3 v{};
        float zero = 0;
    };

    Vec3 LocalPosition() const { return _localPosition.v; }
    const Padded& LocalPositionPadded() const { return _localPosition; }
    void SetLocalPosition(const Vec3& p) {
        _localPosition.v = p;
        Changed(PoseWatch::kOwnPosition);
    }
    Quat LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const Quat& q) {
        _localRotation = q;
        Changed(PoseWatch::kPose);
    }
    Vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(const Vec3& s) {
        _localScale = s;
        Changed(PoseWatch::kPose);
    }
    // Local Euler angles in degrees.
    Vec3 LocalEulerAngles() const { return _localRotation.EulerAngles(); }
    void SetLocalEulerAngles(const Vec3& deg) { SetLocalRotation(Quat::Euler(deg)); }

    Vec3 Position() const;
    // Inline for the usual case, a child of a plain holder whose origin is kept (every rolling
    // bubble, every frame): the same subtraction the general way does.
    void SetPosition(const Vec3& world) {
        if (_parent && _parent->_plain == Plain::Yes) {
            _localPosition.v = world - _parent->_plainOrigin.v;
            Changed(PoseWatch::kOwnPosition);
        } else {
            SetPositionSlow(world);
        }
    }
    Quat Rotation() const;
    void SetRotation(const Quat& world);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(const Vec3& deg) { SetRotation(Quat::Euler(deg)); }
    // Product of the scales up the tree (exact while rotations are about one axis).
    Vec3 LossyScale() const;

    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }

    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;

    Transform* Parent() const { return _parent; }
    // Re-parents; with keepWorld the world position, rotation and scale stay as they are.
    void SetParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& Children() const { return _children; }
    int ChildCount() const { return int(_children.size()); }
    Transform* Child(int i) const { return _children[size_t(i)]; }
    // A direct child by name, or null.
    Transform* Find(std::string_view name) const;
    Transform* Root();
    bool IsChildOf(const Transform& ancestor) const;
    int SiblingIndex() const;
    // Moves this transform among its siblings (drawing and hit order of interfaces follow it).
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(INT32_MAX); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }

    // For a transform whose chain up to the root neither turns nor scales (the usual holder
    // objects): its world position, in the same arithmetic as the general way. False otherwise.
    // The answer is kept until this transform or one above it changes, so a chain's bubbles
    // do not walk their parents every frame.
    bool PlainOrigin(Vec3& out) const {
        if (_plain == Plain::Unknown) WorkOutPlain();
        out = _plainOrigin.v;
        return _plain == Plain::Yes;
    }
    // The same, padded; null where PlainOrigin is false.
    const Padded* PlainOriginPadded() const {
        if (_plain == Plain::Unknown) WorkOutPlain();
        return _plain == Plain::Yes ? &_plainOrigin : nullptr;
    }

    // Watches hear of every change of this transform's world pose, through any change of its
    // own, of one above it or of its parent, until removed. A watch is on one transform.
    void AddWatch(PoseWatch& w);
    void RemoveWatch(PoseWatch& w);

private:
    friend class World;
    void SetPositionSlow(const Vec3& world);
    void WorkOutPlain() const;
    // Forgets the kept answers that depend on this transform. One that is not known yet has no
    // known answers below it that depend on it, so the walk stops there.
    void Changed(uint8_t what) {
        if (_plain != Plain::Unknown) ForgetPlain();
        for (PoseWatch* w = _watches; w; w = w->next) w->Mark(what);
        if (_watchedBelow) TellBelow();
    }
    void ForgetPlain();
    // Own watches hear `what`, those below a change of pose.
    void TellWatches(uint8_t what);
    void TellBelow();
    void MarkWatchedAbove();

    SceneObject& _owner;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Padded _localPosition;
    Quat _localRotation{};
    Vec3 _localScale{1, 1, 1};
    enum class Plain : uint8_t { Unknown, Yes, No };
    mutable Plain _plain = Plain::Unknown;
    mutable Padded _plainOrigin;
    PoseWatch* _watches = nullptr;
    bool _watchedBelow = false;  // a watch may be somewhere below (never cleared: a spare walk)
};

}  // namespace eng
