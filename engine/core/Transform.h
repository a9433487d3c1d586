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

class Transform {
public:
    explicit Transform(SceneObject& owner) : _owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Owner() const { return _owner; }

    Vec3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const Vec3& p) {
        _localPosition = p;
        Changed();
    }
    Quat LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const Quat& q) {
        _localRotation = q;
        Changed();
    }
    Vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(const Vec3& s) {
        _localScale = s;
        Changed();
    }
    // Local Euler angles in degrees.
    Vec3 LocalEulerAngles() const { return _localRotation.EulerAngles(); }
    void SetLocalEulerAngles(const Vec3& deg) { SetLocalRotation(Quat::Euler(deg)); }

    Vec3 Position() const;
    void SetPosition(const Vec3& world);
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
        out = _plainOrigin;
        return _plain == Plain::Yes;
    }

private:
    friend class World;
    void WorkOutPlain() const;
    // Forgets the kept answers that depend on this transform. One that is not known yet has no
    // known answers below it that depend on it, so the walk stops there.
    void Changed() {
        if (_plain != Plain::Unknown) ForgetPlain();
    }
    void ForgetPlain();

    SceneObject& _owner;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vec3 _localPosition{};
    Quat _localRotation{};
    Vec3 _localScale{1, 1, 1};
    enum class Plain : uint8_t { Unknown, Yes, No };
    mutable Plain _plain = Plain::Unknown;
    mutable Vec3 _plainOrigin{};
};

}  // namespace eng
