// PhysicsSystem: the contact pass (proxies, sort-and-sweep, narrow phase, reports) and ray casts.
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"

namespace eng {

namespace {

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vec3 Min(const Vec3& a, const Vec3& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vec3 Max(const Vec3& a, const Vec3& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

}  // namespace

PhysicsSystem::PhysicsSystem(World&) {}

PhysicsSystem::~PhysicsSystem() {
    for (Collider* c : _colliders) c->_system = nullptr;
}

void PhysicsSystem::Register(Collider& c) {
    if (c._system == this) return;
    assert(!c._system && "a collider belongs to one world");
    c._system = this;
    c._serial = _nextSerial++;
    c._hasLast = false;
    c._proxy = -1;
    _colliders.push_back(&c);
    _sweepOrder.push_back(&c);
}

void PhysicsSystem::Unregister(Collider& c) {
    if (c._system != this) return;
    c._system = nullptr;
    // Erased at once, so the lists never hold a pointer to a freed collider. Nothing iterates
    // them while hooks run: the pass and its reports work on the proxies.
    std::erase(_colliders, &c);
    std::erase(_sweepOrder, &c);
    // Pairs of a collider that is going away are dropped, here or in the pass that runs now.
    for (auto* list : {&_contacts, &_nextContacts})
        for (Contact& k : *list)
            if (k.a == &c || k.b == &c) k.a = k.b = nullptr;
}

uint64_t PhysicsSystem::PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

bool PhysicsSystem::WasInContact(uint64_t key) const {
    auto it = std::lower_bound(_contacts.begin(), _contacts.end(), key,
                               [](const Contact& c, uint64_t k) { return c.key < k; });
    return it != _contacts.end() && it->key == key;
}

bool PhysicsSystem::InContact(const Collider& a, const Collider& b) const {
    if (a._system != this || b._system != this) return false;
    return WasInContact(PairKey(a._serial, b._serial));
}

void PhysicsSystem::RunPhase(World&, Phase) {
    BuildProxies();
    _reports.clear();
    _nextContacts.clear();
    CarryStillContacts();
    size_t carried = _nextContacts.size();
    // Testing each changed collider against the groups it meets costs changed x candidates;
    // the sweep costs about all x (its open neighbours). The first way when that is cheap.
    if (GroupsAreFew())
        FindPairsByGroup();
    else
        FindPairsSweep();
    Dispatch();
    auto byKey = [](const Contact& x, const Contact& y) { return x.key < y.key; };
    std::sort(_nextContacts.begin() + long(carried), _nextContacts.end(), byKey);
    std::inplace_merge(_nextContacts.begin(), _nextContacts.begin() + long(carried), _nextContacts.end(),
                       byKey);
    std::erase_if(_nextContacts, [](const Contact& k) { return !k.a; });  // colliders gone meanwhile
    _contacts.swap(_nextContacts);
}

void PhysicsSystem::BuildProxies() {
    _proxies.clear();
    _bounds.clear();
    _changed.clear();
    for (size_t g = 0; g < _groupCount; ++g) {
        _groups[g].members.clear();
        _groups[g].changed = 0;
    }
    _groupCount = 0;
    _tooManyGroups = false;
    WorldFrameCache frames;
    for (Collider* c : _colliders) {
        c->_proxy = -1;
        if (!c->ActiveAndEnabled()) {
            c->_hasLast = false;
            continue;
        }
        Proxy p;
        Bounds bounds;
        p.shape = c->_shape;
        WorldFrame frame =
            frames.Of(c->Owner().GetTransform(), c->_shape == ColliderShape::Box || !(c->_center == Vec3{}));
        bool same = c->_hasLast && c->_lastBody == c->_hasBody && !c->_filterChanged;
        c->_filterChanged = false;
        if (c->_shape == ColliderShape::Sphere) {
            WorldSphere s = static_cast<SphereCollider*>(c)->ShapeIn(frame);
            p.c1 = s.center;
            p.c0 = c->_hasLast ? c->_lastCenter : s.center;
            p.radius = s.radius;
            p.moved = !(p.c0 == p.c1);
            same = same && !p.moved && c->_lastRadius == s.radius;
            Vec3 r{s.radius, s.radius, s.radius};
            bounds.lo = Min(p.c0, p.c1) - r;
            bounds.hi = Max(p.c0, p.c1) + r;
        } else {
            p.box = static_cast<BoxCollider*>(c)->ShapeIn(frame);
            const WorldBox& l = c->_lastBox;
            same = same && l.center == p.box.center && l.half == p.box.half && l.cos == p.box.cos &&
                   l.sin == p.box.sin;
            p.c0 = p.c1 = p.box.center;
            Vec3 h = p.box.WorldHalf();
            bounds.lo = p.box.center - h;
            bounds.hi = p.box.center + h;
        }
        if (!Finite(bounds.lo) || !Finite(bounds.hi)) {
            if (!c->_warnedBadShape)
                Log::Warning("PhysicsSystem: collider on \"" + c->Owner().Name() +
                             "\" has a non-finite position or size; it takes no part in contacts");
            c->_warnedBadShape = true;
            c->_hasLast = false;
            continue;
        }
        c->_hasLast = true;
        c->_lastBody = c->_hasBody;
        c->_lastCenter = p.c1;
        c->_lastRadius = p.radius;
        c->_lastBox = p.box;
        c->_sweepKey = bounds.lo.x;
        p.collider = c;
        p.serial = c->_serial;
        p.body = c->_hasBody;
        p.still = bounds.still = same;
        bounds.body = p.body;
        bounds.group = c->_contactGroup;
        bounds.mask = c->_contactMask;
        c->_proxy = int(_proxies.size());
        if (!same) _changed.push_back(uint32_t(_proxies.size()));
        GroupProxy(uint32_t(_proxies.size()), bounds.group, bounds.mask, !same);
        _proxies.push_back(p);
        _bounds.push_back(bounds);
    }
}

void PhysicsSystem::GroupProxy(uint32_t proxy, uint32_t group, uint32_t mask, bool changed) {
    // Neighbours in registration order are mostly alike: the last group is tried first.
    size_t g = _lastGroup;
    if (!(g < _groupCount && _groups[g].group == group && _groups[g].mask == mask)) {
        g = 0;
        while (g < _groupCount && !(_groups[g].group == group && _groups[g].mask == mask)) ++g;
    }
    if (g == _groupCount) {
        if (_groupCount == kMaxGroups) {
            _tooManyGroups = true;
            return;
        }
        if (_groups.size() == _groupCount) _groups.emplace_back();
        _groups[g].group = group;
        _groups[g].mask = mask;
        ++_groupCount;
    }
    _lastGroup = g;
    _groups[g].members.push_back(proxy);
    _groups[g].changed += changed;
}

bool PhysicsSystem::GroupsAreFew() const {
    if (_tooManyGroups) return false;
    size_t work = 0;
    for (size_t g = 0; g < _groupCount; ++g) {
        if (!_groups[g].changed) continue;
        size_t candidates = 0;
        for (size_t h = 0; h < _groupCount; ++h)
            if (_groups[g].Meets(_groups[h])) candidates += _groups[h].members.size();
        work += _groups[g].changed * candidates;
    }
    return work <= 16 * _bounds.size();
}

void PhysicsSystem::CarryStillContacts() {
    // A pair of still colliders cannot have changed: it stays in contact without a test.
    // _contacts is sorted, so the carried prefix of _nextContacts is too.
    for (const Contact& c : _contacts) {
        if (!c.a || c.a->_proxy < 0 || c.b->_proxy < 0) continue;
        const Bounds& a = _bounds[size_t(c.a->_proxy)];
        const Bounds& b = _bounds[size_t(c.b->_proxy)];
        if (a.still && b.still && Meet(a, b)) _nextContacts.push_back(c);
    }
}

namespace {
bool BoundsOverlap(const Vec3& alo, const Vec3& ahi, const Vec3& blo, const Vec3& bhi) {
    return !(ahi.x < blo.x || alo.x > bhi.x || ahi.y < blo.y || alo.y > bhi.y || ahi.z < blo.z ||
             alo.z > bhi.z);
}
}  // namespace

void PhysicsSystem::FindPairsByGroup() {
    for (size_t g = 0; g < _groupCount; ++g) {
        const FilterGroup& mine = _groups[g];
        if (!mine.changed) continue;
        for (size_t h = 0; h < _groupCount; ++h) {
            const FilterGroup& theirs = _groups[h];
            if (!mine.Meets(theirs)) continue;
            for (uint32_t i : mine.members) {
                const Bounds& p = _bounds[i];
                if (p.still) continue;
                for (uint32_t j : theirs.members) {
                    const Bounds& q = _bounds[j];
                    // A pair of two changed colliders is taken once, from its later member.
                    if (j == i || (!q.still && j > i)) continue;
                    if (!(p.body || q.body) || !BoundsOverlap(p.lo, p.hi, q.lo, q.hi)) continue;
                    TestPair(j, i);
                }
            }
        }
    }
}

void PhysicsSystem::FindPairsSweep() {
    // Insertion sort: the order of the last sweep is nearly right, so this is about linear.
    // Colliders out of play keep their old key and simply ride along.
    for (size_t i = 1; i < _sweepOrder.size(); ++i) {
        Collider* c = _sweepOrder[i];
        float key = c->_sweepKey;
        size_t j = i;
        while (j > 0 && _sweepOrder[j - 1]->_sweepKey > key) {
            _sweepOrder[j] = _sweepOrder[j - 1];
            --j;
        }
        _sweepOrder[j] = c;
    }
    _open.clear();
    for (Collider* c : _sweepOrder) {
        if (c->_proxy < 0) continue;
        uint32_t i = uint32_t(c->_proxy);
        const Bounds& p = _bounds[i];
        size_t keep = 0;
        for (size_t k = 0; k < _open.size(); ++k) {
            uint32_t j = _open[k];
            const Bounds& q = _bounds[j];
            if (q.hi.x < p.lo.x) continue;  // its x range ended: it meets nothing further on
            _open[keep++] = j;
            if ((p.still && q.still) || !Meet(p, q)) continue;
            if (q.hi.y < p.lo.y || q.lo.y > p.hi.y || q.hi.z < p.lo.z || q.lo.z > p.hi.z) continue;
            TestPair(j, i);
        }
        _open.resize(keep);
        _open.push_back(i);
    }
}

void PhysicsSystem::AddContact(uint64_t key, Collider* a, Collider* b) {
    _nextContacts.push_back({key, a, b});
}

void PhysicsSystem::TestPair(uint32_t i, uint32_t j) {
    const Proxy* a = &_proxies[i];
    const Proxy* b = &_proxies[j];
    // Spheres first, so that the mixed case reads sphere-box.
    if (a->shape == ColliderShape::Box && b->shape == ColliderShape::Sphere) std::swap(a, b);
    uint64_t key = PairKey(a->serial, b->serial);
    bool was = WasInContact(key);
    bool endOverlap = false;
    bool hit = false;
    float t = 0;

    if (a->shape == ColliderShape::Sphere && b->shape == ColliderShape::Sphere) {
        endOverlap = SpheresOverlap({a->c1, a->radius}, {b->c1, b->radius});
        if (!was) hit = SweepSpheres(a->c0, a->c1, a->radius, b->c0, b->c1, b->radius, t);
    } else if (a->shape == ColliderShape::Sphere) {
        endOverlap = SphereOverlapsBox({a->c1, a->radius}, b->box);
        if (!was) hit = a->moved ? SweepSphereBox(a->c0, a->c1, a->radius, b->box, t) : endOverlap;
    } else {
        endOverlap = BoxesOverlap(a->box, b->box);
        hit = !was && endOverlap;
    }

    if (was) {
        if (endOverlap) AddContact(key, a->collider, b->collider);
        return;
    }
    if (!hit && endOverlap) {
        hit = true;  // a sweep that just missed by rounding
        t = 1;
    }
    if (!hit) return;
    // Who hears of it first: the one that moved; otherwise the older collider.
    if (a->moved != b->moved ? b->moved : b->serial < a->serial) std::swap(a, b);
    _reports.push_back(
        {t, a->serial, b->serial, Ref<Collider>(a->collider), Ref<Collider>(b->collider), endOverlap});
}

void PhysicsSystem::Dispatch() {
    if (_reports.empty()) return;
    // Along the paths: the earliest touch first; ties in registration order.
    std::sort(_reports.begin(), _reports.end(), [](const Report& x, const Report& y) {
        if (x.t != y.t) return x.t < y.t;
        if (x.firstSerial != y.firstSerial) return x.firstSerial < y.firstSerial;
        return x.secondSerial < y.secondSerial;
    });
    // From here on hooks run: proxies' raw pointers may dangle, only the Refs are used.
    for (const Report& r : _reports) {
        Collider* a = r.first.Get();
        Collider* b = r.second.Get();
        // An earlier report's hooks may have destroyed or switched off either of them.
        if (!a || !b || !a->ActiveAndEnabled() || !b->ActiveAndEnabled()) continue;
        Notify(*a, r.second);
        if (r.first && r.second) Notify(*r.second.Get(), r.first);
        if (r.endOverlap && r.first && r.second)
            AddContact(PairKey(r.firstSerial, r.secondSerial), r.first.Get(), r.second.Get());
    }
}

void PhysicsSystem::Notify(Collider& self, const Ref<Collider>& other) {
    // A snapshot: hooks may add or remove components of this very object. Its storage is
    // reused from report to report (taken, so a hook that reaches here again gets its own).
    std::vector<Ref<Component>> components = std::move(_notifyScratch);
    components.clear();
    for (const auto& c : self.Owner().Components()) components.emplace_back(c.get());
    for (const Ref<Component>& rc : components) {
        Component* c = rc.Get();
        Collider* o = other.Get();
        if (!o) break;
        if (c && c->ActiveAndEnabled()) c->OnTriggerContact(*o);
    }
    _notifyScratch = std::move(components);
}

bool PhysicsSystem::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& out,
                            uint32_t layerMask) const {
    if (!Finite(origin) || !Finite(direction)) return false;
    Vec3 dir = direction.Normalized();
    if (dir.LengthSquared() < 0.5f) return false;
    float best = INFINITY;
    RayResult r, found;
    Collider* hit = nullptr;
    WorldFrameCache frames;
    for (Collider* c : _colliders) {
        // The cheap tests first; the full one only for a collider that would be the new nearest.
        if (!(layerMask & (1u << c->_layer)) || !c->Enabled() || !c->Owner().ActiveInHierarchy()) continue;
        bool sphere = c->_shape == ColliderShape::Sphere;
        WorldFrame frame = frames.Of(c->Owner().GetTransform(), !sphere || !(c->_center == Vec3{}));
        bool ok = sphere ? RaySphere(origin, dir, static_cast<SphereCollider*>(c)->ShapeIn(frame), r)
                         : RayBox(origin, dir, static_cast<BoxCollider*>(c)->ShapeIn(frame), r);
        if (ok && r.distance < best && c->ActiveAndEnabled()) {
            best = r.distance;
            found = r;
            hit = c;
        }
    }
    if (!hit) return false;
    out.collider = hit;
    out.point = found.point;
    out.normal = found.normal;
    out.distance = found.distance;
    return true;
}

bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& out, uint32_t layerMask) {
    return World::Current().System<PhysicsSystem>().Raycast(origin, direction, out, layerMask);
}

}  // namespace eng
