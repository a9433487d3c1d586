/*
 * Computes world poses on demand by walking up the parents, with a shortcut for chains that
 * neither turn nor scale, whose summed origin is cached. Setters convert world values to local
 * ones, then Changed drops cached origins that depend on them and marks the watches here and
 * below. SetParent does the same work for a new chain, so parent links and child lists have to
 * change together with the cache and the watch marks.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace eng {

void Transform::WorkOutPlain() const {
    // Not plain by its own values: that holds whatever the parents do.
    if (!(_localRotation == Quat{}) || !(_localScale == Vec3::One())) {
        // Cached without asking the parent, so this answer can be known while the parent's is
        // still unknown.
        _plain = Plain::No;
        return;
    }
    Vec3 origin;
    if (!_parent) {
        _plainOrigin.v = _localPosition.v;
    } else if (_parent->PlainOrigin(origin)) {
        _plainOrigin.v = origin + _localPosition.v;
    } else {
        _plain = Plain::No;
        return;
    }
    _plain = Plain::Yes;
}

void Transform::ForgetPlain() {
    _plain = Plain::Unknown;
    for (Transform* c : _children)
        if (c->_plain != Plain::Unknown) c->ForgetPlain();
}

// Both are called for every moving object every frame: a plain parent chain is walked once
// instead of once per position, rotation and scale at every level.
Vec3 Transform::Position() const {
    if (!_parent) return _localPosition.v;
    Vec3 origin;
    if (_parent->PlainOrigin(origin)) return origin + _localPosition.v;
    return _parent->TransformPoint(_localPosition.v);
}

void Transform::SetPositionSlow(const Vec3& world) {
    if (!_parent) {
        _localPosition.v = world;
        Changed(PoseWatch::kOwnPosition);
        return;
    }
    Vec3 origin;
    // A plain parent needs just a subtraction: with its origin at (1,0,0), world (1,2,0) becomes
    // local (0,2,0).
    _localPosition.v = _parent->PlainOrigin(origin) ? world - origin : _parent->InverseTransformPoint(world);
    Changed(PoseWatch::kOwnPosition);
}

Quat Transform::Rotation() const {
    return _parent ? _parent->Rotation() * _localRotation : _localRotation;
}

void Transform::SetRotation(const Quat& world) {
    // The parent's inverse goes on the left so that parent times local gives `world` again;
    // normalizing keeps rounding errors from building up in the stored rotation.
    _localRotation = _parent ? (_parent->Rotation().Inverse() * world).Normalized() : world;
    Changed(PoseWatch::kPose);
}

Vec3 Transform::LossyScale() const {
    return _parent ? Vec3::Scale(_parent->LossyScale(), _localScale) : _localScale;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    // Scale first, then rotation, then position: unrotated, with scale 2 and position (1,0,0),
    // local (3,0,0) gives (7,0,0).
    return Position() + Rotation() * Vec3::Scale(LossyScale(), local);
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    Vec3 s = LossyScale();
    Vec3 d = Rotation().Inverse() * (world - Position());
    // An axis scaled to zero has no inverse; it gives 0 instead of infinity or NaN.
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == _parent) return;
    // A cycle would make the walks up the parents endless.
    assert(!(parent && parent->IsChildOf(*this)) &&
           "a transform cannot become a child of its own descendant");
    // World values must be read while the old parent is still linked.
    Vec3 pos = Position();
    Quat rot = Rotation();
    Vec3 scale = LossyScale();
    if (_parent) std::erase(_parent->_children, this);
    _parent = parent;
    if (_parent) _parent->_children.push_back(this);
    ForgetPlain();  // a new chain above, even if this one's own answer was not known
    // The new ancestors must learn of watches in this subtree, or their later moves would not
    // reach them.
    if (_watches || _watchedBelow) {
        MarkWatchedAbove();
        TellWatches(PoseWatch::kPose);
    }
    if (keepWorld) {
        SetPosition(pos);
        SetRotation(rot);
        Vec3 ps = _parent ? _parent->LossyScale() : Vec3::One();
        auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
        // World scale 6 under a parent scaled 2 gives local 3; a zero parent axis gives 0, so the
        // world scale there is lost.
        _localScale = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
        Changed(PoseWatch::kPose);
    }
    _owner.GetWorld().OnReparented(_owner);
}

void Transform::AddWatch(PoseWatch& w) {
    w.next = _watches;
    _watches = &w;
    MarkWatchedAbove();
}

// Walking the links themselves lets the head and later entries be unlinked alike. An id already
// queued stays on its queue.
void Transform::RemoveWatch(PoseWatch& w) {
    for (PoseWatch** p = &_watches; *p; p = &(*p)->next)
        if (*p == &w) {
            *p = w.next;
            w.next = nullptr;
            return;
        }
}

// Stops at the first marked ancestor, as everything above it was marked along with it.
void Transform::MarkWatchedAbove() {
    for (Transform* p = _parent; p && !p->_watchedBelow; p = p->_parent) p->_watchedBelow = true;
}

void Transform::TellWatches(uint8_t what) {
    for (PoseWatch* w = _watches; w; w = w->next) w->Mark(what);
    if (_watchedBelow) TellBelow();
}

// Even a plain move of this transform reaches descendants as kPose, because their own local
// position did not change.
void Transform::TellBelow() {
    for (Transform* c : _children)
        if (c->_watches || c->_watchedBelow) c->TellWatches(PoseWatch::kPose);
}

Transform* Transform::Find(std::string_view name) const {
    for (Transform* c : _children)
        if (c->_owner.Name() == name) return c;
    return nullptr;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return t;
}

// Starts at this transform, so it counts as its own child; SetParent's assertion thereby also
// covers parenting to itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &ancestor) return true;
    return false;
}

int Transform::SiblingIndex() const {
    if (!_parent) return 0;
    auto it = std::find(_parent->_children.begin(), _parent->_children.end(), this);
    return int(it - _parent->_children.begin());
}

}  // namespace eng

namespace eng {

void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& list = _parent->_children;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // The index counts positions after the removal: moving A to 1 in A, B, C gives B, A, C. Larger
    // values clamp to the end.
    size_t at = index < 0 ? 0 : std::min(size_t(index), list.size());
    list.insert(list.begin() + long(at), this);
}

}  // namespace eng
