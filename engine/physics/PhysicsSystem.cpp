// PhysicsSystem: the contact pass (proxies, sort-and-sweep, narrow phase, reports) and ray casts.
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>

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

using Lanes = float __attribute__((vector_size(16)));
Lanes ToLanes(const Vec3& v) {
    return Lanes{v.x, v.y, v.z, 0};
}
Lanes ReadLanes(const Transform::Padded& v) {
    static_assert(sizeof v == sizeof(Lanes));
    Lanes l;
    std::memcpy(&l, &v, sizeof l);
    return l;
}
Vec3 ToVec3(const Lanes& l) {
    return {l[0], l[1], l[2]};
}

// Where a sphere stands now. An object whose parents neither turn nor scale (a chain's
// bubbles) is read directly, anything else through the frame cache: the same arithmetic.
WorldSphere SphereNow(const SphereCollider& s, const Transform& t, WorldFrameCache& frames) {
    const bool centred = s.Centred();
    Vec3 origin;
    if (centred) {
        if (const Transform* p = t.Parent(); !p)
            return s.ShapeAt(t.LocalPosition(), t.LocalScale());
        else if (p->PlainOrigin(origin))
            return s.ShapeAt(origin + t.LocalPosition(), t.LocalScale());
    }
    return s.ShapeIn(frames.Of(t, !centred));
}

bool InPlay(const Collider& c) {
    return c.Enabled() && c.Owner().ActiveInHierarchy() && !c.IsDestroyPending();
}

}  // namespace

PhysicsSystem::PhysicsSystem(World&) {}

PhysicsSystem::~PhysicsSystem() {
    for (Collider* c : _colliders) {
        c->Owner().GetTransform().RemoveWatch(c->_watch);
        c->_watch.flags = 0;
        c->_system = nullptr;
    }
}

void PhysicsSystem::Register(Collider& c) {
    if (c._system == this) return;
    assert(!c._system && "a collider belongs to one world");
    c._system = this;
    c._serial = _nextSerial++;
    c._hasLast = false;
    uint32_t slot;
    if (!_freeSlots.empty()) {
        slot = _freeSlots.back();
        _freeSlots.pop_back();
    } else {
        slot = uint32_t(_records.size());
        _records.emplace_back();
        _bounds.emplace_back();
        _touchedRoom.resize(_records.size());
        _touched.slots = _touchedRoom.data();
    }
    c._slot = int(slot);
    Record& r = _records[slot];
    r = Record{};
    r.collider = &c;
    r.transform = &c.Owner().GetTransform();
    r.serial = c._serial;
    r.shape = c._shape;
    _bounds[slot] = Bounds{};
    _colliders.push_back(&c);
    _sweepOrder.push_back(slot);
    c._watch.queue = &_touched;
    c._watch.id = slot;
    c._watch.flags = 0;
    c.Owner().GetTransform().AddWatch(c._watch);
    c._watch.Mark(Collider::kTouched);
}

void PhysicsSystem::Unregister(Collider& c) {
    if (c._system != this) return;
    c._system = nullptr;
    const uint32_t slot = uint32_t(c._slot);
    c._slot = -1;
    c.Owner().GetTransform().RemoveWatch(c._watch);
    if (c._watch.flags) {
        uint32_t* const end = _touched.slots + _touched.size;
        _touched.size = uint32_t(std::remove(_touched.slots, end, slot) - _touched.slots);
        for (FilterGroup& g : _groups) std::erase(g.changed, slot);
    }
    c._watch.flags = 0;
    if (_records[slot].inPlay) Leave(slot);
    _records[slot].collider = nullptr;
    _freeSlots.push_back(slot);
    // Erased at once, so the lists never hold a pointer to a freed collider. Nothing iterates
    // them while hooks run: the pass and its reports work on the records.
    std::erase(_colliders, &c);
    std::erase(_sweepOrder, slot);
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
    Refresh();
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

void PhysicsSystem::Refresh() {
    // A record nobody touched since the last pass is as it was then, and still. Those that
    // changed at the last pass are taken again from their groups' lists (their sweep starts
    // where they stood), then those touched since; the ones this pass finds changed wait on
    // their groups' lists, those touched meanwhile on the queue.
    _taking.clear();
    for (FilterGroup& g : _groups) {
        _taking.insert(_taking.end(), g.changed.begin(), g.changed.end());
        g.changed.clear();
    }
    _taking.insert(_taking.end(), _touched.slots, _touched.slots + _touched.size);
    _touched.size = 0;
    WorldFrameCache frames;
    Record* const records = _records.data();
    Bounds* const bounds = _bounds.data();
    for (uint32_t slot : _taking) {
        Record& r = records[slot];
        Collider* const c = r.collider;
        const uint8_t what = c->_watch.flags;
        c->_watch.flags = 0;
        // The usual case, a rolling bubble: a sphere in play whose own position alone changed
        // (or that moved at the last pass), under parents that neither turn nor scale. Its
        // activity, filter, body, radius and sweep start are as they were.
        if (!(what & (Collider::kTouched | PoseWatch::kPose)) && r.quick) {
            const Transform& t = *r.transform;
            Lanes centre = ReadLanes(t.LocalPositionPadded());
            const Transform* p = t.Parent();
            const Transform::Padded* origin = p ? p->PlainOriginPadded() : nullptr;
            if (!p || origin) {
                if (p) centre = ReadLanes(*origin) + centre;
                // The same operations as the general way below (Min, Max, the finiteness test),
                // lane by lane.
                const Lanes c0 = r.c1;
                const Lanes e = r.reach;
                const Lanes lo = (centre < c0 ? centre : c0) - e, hi = (c0 < centre ? centre : c0) + e;
                const Lanes d = hi - lo;
                if (std::isfinite((d[0] + d[1]) + d[2])) {
                    const auto differ = c0 != centre;
                    uint64_t halves[2];
                    std::memcpy(halves, &differ, sizeof halves);
                    const bool moved = (halves[0] | halves[1]) != 0;
                    r.moved = moved;
                    r.c0 = c0;
                    r.c1 = centre;
                    Bounds& b = bounds[slot];
                    static_assert(offsetof(Bounds, hi) == sizeof(Lanes));
                    std::memcpy(reinterpret_cast<char*>(&b), &lo, sizeof lo);
                    std::memcpy(reinterpret_cast<char*>(&b) + sizeof lo, &hi, sizeof hi);
                    b.still = !moved;
                    if (moved) {
                        _groups[r.group].changed.push_back(slot);
                        c->_watch.flags = Collider::kAgain;  // queued on its group's list
                    }
                    continue;
                }
            }
        }
        RefreshRecord(slot, what, frames);
    }
}

void PhysicsSystem::RefreshRecord(uint32_t slot, uint8_t what, WorldFrameCache& frames) {
    Record& r = _records[slot];
    Collider* const c = r.collider;
    // Only its pose changed (or it moved at the last pass): it is in play as it was.
    if ((what & Collider::kTouched || !r.inPlay) && !InPlay(*c)) {
        if (r.inPlay) Leave(slot);
        c->_hasLast = false;
        return;
    }
    // Everything read first: the stores below may not be taken for changes of it.
    const bool hadLast = c->_hasLast, filterChanged = c->_filterChanged, body = c->_hasBody;
    Bounds& b = _bounds[slot];
    bool same = hadLast && !filterChanged && b.body == body;
    Vec3 lo, hi;
    if (r.shape == ColliderShape::Sphere) {
        const WorldSphere s = SphereNow(*static_cast<SphereCollider*>(c), *r.transform, frames);
        const Vec3 c0 = hadLast ? ToVec3(r.c1) : s.center;
        const bool moved = !(c0 == s.center);
        same = same && !moved && r.radius == s.radius;
        r.moved = moved;
        r.c0 = ToLanes(c0);
        r.c1 = ToLanes(s.center);
        r.radius = s.radius;
        r.reach = Lanes{s.radius, s.radius, s.radius, 0};
        const Vec3 e{s.radius, s.radius, s.radius};
        lo = Min(c0, s.center) - e;
        hi = Max(c0, s.center) + e;
    } else {
        const WorldBox box = static_cast<BoxCollider*>(c)->ShapeIn(frames.Of(*r.transform));
        const WorldBox& l = r.box;
        same = same && l.center == box.center && l.half == box.half && l.cos == box.cos && l.sin == box.sin;
        r.box = box;
        r.c0 = r.c1 = ToLanes(box.center);
        const Vec3 h = box.WorldHalf();
        lo = box.center - h;
        hi = box.center + h;
    }
    // lo <= hi by construction, so their sides' sum is finite exactly when both are (or
    // beyond any size a float can hold, which is no size either).
    if (!std::isfinite((hi.x - lo.x) + (hi.y - lo.y) + (hi.z - lo.z))) {
        if (!c->_warnedBadShape)
            Log::Warning("PhysicsSystem: collider on \"" + c->Owner().Name() +
                         "\" has a non-finite position or size; it takes no part in contacts");
        c->_warnedBadShape = true;
        if (r.inPlay) Leave(slot);
        c->_hasLast = false;
        return;
    }
    b.lo = lo;
    b.hi = hi;
    b.body = body;
    b.still = same;
    if (!hadLast) c->_hasLast = true;
    if (filterChanged) {
        c->_filterChanged = false;
        if (r.inPlay) Leave(slot);
    }
    if (!r.inPlay) Join(slot, c->_contactGroup, c->_contactMask);
    r.quick = r.shape == ColliderShape::Sphere && c->_centred;
    if (!same) {
        // Queued on its group's list: next time it is still, or it moved again.
        _groups[r.group].changed.push_back(slot);
        c->_watch.flags = Collider::kAgain;
    }
}

void PhysicsSystem::Join(uint32_t slot, uint32_t group, uint32_t mask) {
    size_t g = 0, free = _groups.size();
    for (; g < _groups.size(); ++g) {
        if (_groups[g].group == group && _groups[g].mask == mask) break;
        if (_groups[g].members.empty() && free == _groups.size()) free = g;
    }
    if (g == _groups.size()) {
        g = free;
        if (g == _groups.size()) _groups.emplace_back();
        _groups[g].group = group;
        _groups[g].mask = mask;
        _groups[g].changed.clear();
    }
    Record& r = _records[slot];
    r.inPlay = true;
    r.group = uint32_t(g);
    r.member = uint32_t(_groups[g].members.size());
    _groups[g].members.push_back(slot);
    ++_inPlay;
    _bounds[slot].group = group;
    _bounds[slot].mask = mask;
}

void PhysicsSystem::Leave(uint32_t slot) {
    Record& r = _records[slot];
    std::vector<uint32_t>& members = _groups[r.group].members;
    const uint32_t last = members.back();
    members[r.member] = last;
    _records[last].member = r.member;
    members.pop_back();
    --_inPlay;
    r.inPlay = false;
    r.quick = false;
}

bool PhysicsSystem::GroupsAreFew() const {
    size_t used = 0, work = 0;
    for (const FilterGroup& g : _groups) {
        if (g.members.empty()) continue;
        if (++used > kMaxGroups) return false;
        if (g.changed.empty()) continue;
        size_t candidates = 0;
        for (const FilterGroup& h : _groups)
            if (g.Meets(h)) candidates += h.members.size();
        work += g.changed.size() * candidates;
    }
    return work <= 16 * _inPlay;
}

void PhysicsSystem::CarryStillContacts() {
    // A pair of still colliders cannot have changed: it stays in contact without a test.
    // _contacts is sorted, so the carried prefix of _nextContacts is too.
    for (const Contact& c : _contacts) {
        if (!c.a) continue;
        const uint32_t i = uint32_t(c.a->_slot), j = uint32_t(c.b->_slot);
        if (!_records[i].inPlay || !_records[j].inPlay) continue;
        const Bounds& a = _bounds[i];
        const Bounds& b = _bounds[j];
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
    for (const FilterGroup& mine : _groups) {
        if (mine.changed.empty()) continue;
        const size_t n = mine.changed.size();
        size_t theirCount = 0;
        for (const FilterGroup& theirs : _groups)
            if (mine.Meets(theirs)) theirCount += theirs.members.size();
        // A box around each run of changed members: a chain's bubbles follow one another along
        // the track, so a run's box is small and one test clears the whole run. Worth it when
        // several others test the same runs.
        const bool byRuns = n >= 2 * kRun && theirCount >= 2;
        if (byRuns) {
            _runs.clear();
            for (size_t k = 0; k < n; k += kRun) {
                const size_t end = std::min(n, k + kRun);
                Lanes lo = LoLanes(_bounds[mine.changed[k]]), hi = HiLanes(_bounds[mine.changed[k]]);
                for (size_t m = k + 1; m < end; ++m) {
                    const Lanes l = LoLanes(_bounds[mine.changed[m]]), h = HiLanes(_bounds[mine.changed[m]]);
                    lo = l < lo ? l : lo;
                    hi = hi < h ? h : hi;
                }
                _runs.push_back({lo, hi});
            }
        }
        for (const FilterGroup& theirs : _groups) {
            if (theirs.members.empty() || !mine.Meets(theirs)) continue;
            // Each of theirs against each changed one of mine: a long chain meets a few others
            // at a cost of a few bounds checks a bubble.
            for (uint32_t j : theirs.members) {
                const Bounds q = _bounds[j];
                auto test = [&](size_t from, size_t to) {
                    for (size_t m = from; m < to; ++m) {
                        const uint32_t i = mine.changed[m];
                        const Bounds& p = _bounds[i];
                        if (p.hi.x < q.lo.x || p.lo.x > q.hi.x || p.hi.y < q.lo.y || p.lo.y > q.hi.y)
                            continue;
                        // A pair of two changed colliders is taken once, from its later member.
                        if (j == i || (!q.still && j > i)) continue;
                        if (!(p.body || q.body) || !BoundsOverlap(p.lo, p.hi, q.lo, q.hi)) continue;
                        TestPair(j, i);
                    }
                };
                if (!byRuns) {
                    test(0, n);
                    continue;
                }
                for (size_t run = 0; run < _runs.size(); ++run) {
                    const Run& b = _runs[run];
                    if (b.hi[0] < q.lo.x || b.lo[0] > q.hi.x || b.hi[1] < q.lo.y || b.lo[1] > q.hi.y)
                        continue;
                    test(run * kRun, std::min(n, run * kRun + kRun));
                }
            }
        }
    }
}

void PhysicsSystem::FindPairsSweep() {
    // Insertion sort: the order of the last sweep is nearly right, so this is about linear.
    // Colliders out of play keep their old key and simply ride along.
    for (size_t i = 1; i < _sweepOrder.size(); ++i) {
        const uint32_t slot = _sweepOrder[i];
        const float key = _bounds[slot].lo.x;
        size_t j = i;
        while (j > 0 && _bounds[_sweepOrder[j - 1]].lo.x > key) {
            _sweepOrder[j] = _sweepOrder[j - 1];
            --j;
        }
        _sweepOrder[j] = slot;
    }
    _open.clear();
    for (uint32_t i : _sweepOrder) {
        if (!_records[i].inPlay) continue;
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
    const Record* a = &_records[i];
    const Record* b = &_records[j];
    // Spheres first, so that the mixed case reads sphere-box.
    if (a->shape == ColliderShape::Box && b->shape == ColliderShape::Sphere) std::swap(a, b);
    uint64_t key = PairKey(a->serial, b->serial);
    bool was = WasInContact(key);
    bool endOverlap = false;
    bool hit = false;
    float t = 0;

    if (a->shape == ColliderShape::Sphere && b->shape == ColliderShape::Sphere) {
        endOverlap = SpheresOverlap({ToVec3(a->c1), a->radius}, {ToVec3(b->c1), b->radius});
        if (!was)
            hit = SweepSpheres(ToVec3(a->c0), ToVec3(a->c1), a->radius, ToVec3(b->c0), ToVec3(b->c1),
                               b->radius, t);
    } else if (a->shape == ColliderShape::Sphere) {
        endOverlap = SphereOverlapsBox({ToVec3(a->c1), a->radius}, b->box);
        if (!was)
            hit = a->moved ? SweepSphereBox(ToVec3(a->c0), ToVec3(a->c1), a->radius, b->box, t) : endOverlap;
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
    // From here on hooks run: records' raw pointers may dangle, only the Refs are used.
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
