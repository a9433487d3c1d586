// PhysicsSystem: the contact pass (proxies, sort-and-sweep, narrow phase, reports) and ray casts.
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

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
// Bit i set where lane i of a comparison holds.
using LaneMask = int __attribute__((vector_size(16)));
int LaneBits(LaneMask m) {
#if defined(__SSE__)
    return _mm_movemask_ps(__m128(m));
#else
    return (m[0] & 1) | (m[1] & 2) | (m[2] & 4) | (m[3] & 8);
#endif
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
        // Room for the few neighbours a record has, so that meeting them never allocates.
        _near.emplace_back().reserve(8);
        _nearbyAt.push_back(0);
        _touchedRoom.resize(_records.size());
        _touched.slots = _touchedRoom.data();
        // Every record may get a new box or neighbours in one pass (a move of their holder).
        if (_refat.capacity() < _records.capacity()) {
            _refat.reserve(_records.capacity());
            _nearby.reserve(_records.capacity());
        }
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
    if (GroupsAreFew()) {
        FindNear();
        FindPairsByGroup();
    } else {
        // The sweep does not keep the neighbour lists; they are built again when needed.
        if (!_nearStale) ClearNear();
        _nearStale = true;
        FindPairsSweep();
    }
    Dispatch();
    auto byKey = [](const Contact& x, const Contact& y) { return x.key < y.key; };
    std::sort(_nextContacts.begin() + long(carried), _nextContacts.end(), byKey);
    std::inplace_merge(_nextContacts.begin(), _nextContacts.begin() + long(carried), _nextContacts.end(),
                       byKey);
    std::erase_if(_nextContacts, [](const Contact& k) { return !k.a; });  // colliders gone meanwhile
    _contacts.swap(_nextContacts);
}

// The usual case, a rolling bubble: a sphere in play whose own position alone changed (or that
// moved at the last pass), under parents that neither turn nor scale. Its activity, filter,
// body, radius and sweep start are as they were. False, with nothing changed, where the
// general way is needed.
__attribute__((always_inline)) inline bool PhysicsSystem::RefreshRolling(uint32_t slot, bool& moved,
                                                                         Record* records, Bounds* bounds) {
    Record& r = records[slot];
    Collider* const c = r.collider;
    if ((c->_watch.flags & (Collider::kTouched | PoseWatch::kPose)) || !r.quick) return false;
    const Transform& t = *r.transform;
    Lanes centre = ReadLanes(t.LocalPositionPadded());
    if (const Transform* p = t.Parent()) {
        const Transform::Padded* origin = p->PlainOriginPadded();
        if (!origin) return false;
        centre = ReadLanes(*origin) + centre;
    }
    const Lanes c0 = r.c1;
    const auto differ = c0 != centre;
    moved = LaneBits(differ) != 0;
    // Its centre inside the inner box, its bounds are inside its enlarged box (and finite).
    const bool kept = Inside(centre, centre, r.innerLo, r.innerHi);
    if (kept && r.lonely) {
        // Nobody reads its bounds: they are worked out once a neighbour comes.
        r.c0 = c0;
        r.c1 = centre;
        r.lazy = true;
        c->_watch.flags = moved ? Collider::kAgain : 0;
        return true;
    }
    // The same operations as the general way (Min, Max, the finiteness test), lane by lane.
    const Lanes e = r.reach;
    const Lanes lo = (centre < c0 ? centre : c0) - e, hi = (c0 < centre ? centre : c0) + e;
    if (!kept)
        if (const Lanes d = hi - lo; !std::isfinite((d[0] + d[1]) + d[2])) return false;
    r.moved = moved;
    r.c0 = c0;
    r.c1 = centre;
    r.lazy = false;
    Bounds& b = bounds[slot];
    static_assert(offsetof(Bounds, hi) == sizeof(Lanes));
    std::memcpy(reinterpret_cast<char*>(&b), &lo, sizeof lo);
    std::memcpy(reinterpret_cast<char*>(&b) + sizeof lo, &hi, sizeof hi);
    b.still = !moved;
    if (!kept) NewFat(slot, lo, hi);
    // One that moved stays on its group's list: next time it is still, or it moved again.
    c->_watch.flags = moved ? Collider::kAgain : 0;
    return true;
}

void PhysicsSystem::Settle(uint32_t slot) {
    Record& r = _records[slot];
    if (!r.lazy) return;
    // What RefreshRolling would have stored, from what it kept.
    const Lanes c0 = r.c0, centre = r.c1, e = r.reach;
    const Lanes lo = (centre < c0 ? centre : c0) - e, hi = (c0 < centre ? centre : c0) + e;
    const auto differ = c0 != centre;
    r.moved = LaneBits(differ) != 0;
    r.lazy = false;
    Bounds& b = _bounds[slot];
    std::memcpy(reinterpret_cast<char*>(&b), &lo, sizeof lo);
    std::memcpy(reinterpret_cast<char*>(&b) + sizeof lo, &hi, sizeof hi);
    b.still = !r.moved;
}

void PhysicsSystem::Refresh() {
    // A record nobody touched since the last pass is as it was then, and still. Those that
    // changed at the last pass are taken again from their groups' lists (their sweep starts
    // where they stood): a rolling one that moved again stays in its place there, the others
    // go the general way after them. Then those touched since. The ones this pass finds
    // changed wait on their groups' lists, those touched meanwhile on the queue.
    _taking.clear();
    _refat.clear();
    Record* const records = _records.data();
    Bounds* const bounds = _bounds.data();
    for (FilterGroup& g : _groups) {
        size_t stay = 0;
        for (uint32_t slot : g.changed) {
            bool moved = false;
            if (!RefreshRolling(slot, moved, records, bounds))
                _taking.push_back(slot);
            else if (moved)
                g.changed[stay++] = slot;
        }
        g.changed.resize(stay);
    }
    _taking.insert(_taking.end(), _touched.slots, _touched.slots + _touched.size);
    _touched.size = 0;
    WorldFrameCache frames;
    for (uint32_t slot : _taking) {
        bool moved = false;
        if (RefreshRolling(slot, moved, records, bounds)) {
            if (moved) _groups[_records[slot].group].changed.push_back(slot);
            continue;
        }
        Collider* const c = _records[slot].collider;
        const uint8_t what = c->_watch.flags;
        c->_watch.flags = 0;
        RefreshRecord(slot, what, frames);
    }
}

void PhysicsSystem::RefreshRecord(uint32_t slot, uint8_t what, WorldFrameCache& frames) {
    Settle(slot);  // from here on as if it had been worked out at its last pass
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
        if (r.radius != s.radius) ForgetFat(r);  // its inner box was for the old radius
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
    if (const Lanes l = ToLanes(lo), h = ToLanes(hi); !Inside(l, h, r.fatLo, r.fatHi)) NewFat(slot, l, h);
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

bool PhysicsSystem::Inside(const Lanes& lo, const Lanes& hi, const Lanes& boxLo, const Lanes& boxHi) {
    const auto inside = (lo >= boxLo) & (hi <= boxHi);  // false for a NaN
    return LaneBits(inside) == 0xF;
}

void PhysicsSystem::NewFat(uint32_t slot, Lanes lo, Lanes hi) {
    // Two radii each way around where a sphere was and is: a rolling bubble crosses that in
    // many frames. The enlarged box is the inner one grown by the radius, in the order its
    // bounds are made, so a centre inside the inner box has bounds inside it. Boxes are kept
    // as they are (they stand still, and a margin would only bring false neighbours).
    Record& r = _records[slot];
    ForgetFat(r);
    if (r.shape == ColliderShape::Sphere) {
        const Lanes c0 = r.c0, c1 = r.c1, e = r.reach, m = e + e;
        const Lanes innerLo = (c1 < c0 ? c1 : c0) - m, innerHi = (c0 < c1 ? c1 : c0) + m;
        const Lanes fatLo = innerLo - e, fatHi = innerHi + e;
        // A box too big for a float would let a non-finite one pass as kept.
        if (const Lanes d = fatHi - fatLo; std::isfinite((d[0] + d[1]) + d[2])) {
            r.innerLo = innerLo;
            r.innerHi = innerHi;
            r.fatLo = fatLo;
            r.fatHi = fatHi;
        }
    }
    if (!(r.fatLo[0] <= r.fatHi[0])) {
        r.fatLo = lo;
        r.fatHi = hi;
    }
    _refat.push_back(slot);
}

void PhysicsSystem::ForgetFat(Record& r) {
    r.fatLo = r.innerLo = Lanes{1, 1, 1, 1} * INFINITY;
    r.fatHi = r.innerHi = -r.fatLo;
}

void PhysicsSystem::AddNear(uint32_t slot, uint32_t other) {
    if (_near[slot].empty()) {
        _nearbyAt[slot] = uint32_t(_nearby.size());
        _nearby.push_back(slot);
        Settle(slot);
        _records[slot].lonely = false;
    }
    _near[slot].push_back(other);
}

void PhysicsSystem::DropNear(uint32_t slot) {
    auto leaveNearby = [&](uint32_t s) {
        const uint32_t last = _nearby.back();
        _nearby[_nearbyAt[s]] = last;
        _nearbyAt[last] = _nearbyAt[s];
        _nearby.pop_back();
    };
    std::vector<uint32_t>& mine = _near[slot];
    if (mine.empty()) return;
    for (uint32_t j : mine) {
        std::vector<uint32_t>& theirs = _near[j];
        *std::find(theirs.begin(), theirs.end(), slot) = theirs.back();
        theirs.pop_back();
        if (theirs.empty()) {
            leaveNearby(j);
            _records[j].lonely = true;
        }
    }
    mine.clear();
    leaveNearby(slot);
    _records[slot].lonely = true;
}

void PhysicsSystem::ClearNear() {
    // Nobody is lonely while the lists are out of date: every record is worked out in full.
    for (const FilterGroup& g : _groups)
        for (uint32_t s : g.members) {
            Settle(s);
            _records[s].lonely = false;
        }
    for (uint32_t s : _nearby) _near[s].clear();
    _nearby.clear();
}

void PhysicsSystem::Leave(uint32_t slot) {
    Settle(slot);
    Record& r = _records[slot];
    DropNear(slot);
    r.lonely = false;
    ForgetFat(r);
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

void PhysicsSystem::FindNear() {
    if (_nearStale) {
        // Everything in play looks for its neighbours afresh.
        ClearNear();
        _refat.clear();
        for (const FilterGroup& g : _groups) _refat.insert(_refat.end(), g.members.begin(), g.members.end());
        _nearStale = false;
    }
    for (uint32_t s : _refat) {
        DropNear(s);
        _records[s].searching = true;
    }
    for (uint32_t s : _refat) {
        Record& r = _records[s];
        r.searching = false;
        const FilterGroup& mine = _groups[r.group];
        for (const FilterGroup& theirs : _groups) {
            if (!mine.Meets(theirs)) continue;
            for (uint32_t j : theirs.members) {
                const Record& q = _records[j];
                // One still searching finds this one itself.
                if (j == s || q.searching) continue;
                const auto apart = (r.fatHi < q.fatLo) | (q.fatHi < r.fatLo);
                if (LaneBits(apart)) continue;
                AddNear(s, j);
                AddNear(j, s);
            }
        }
        if (_near[s].empty()) r.lonely = true;
    }
}

void PhysicsSystem::FindPairsByGroup() {
    // Every record's bounds are inside its enlarged box, so a pair whose bounds overlap is on
    // both neighbour lists; a record without neighbours (most of a chain) costs nothing here.
    for (uint32_t i : _nearby) {
        const Bounds& p = _bounds[i];
        if (p.still) continue;  // its pairs with changed ones are taken from their side
        for (uint32_t j : _near[i]) {
            const Bounds& q = _bounds[j];
            // A pair of two changed colliders is taken once, from its later member.
            if (!q.still && j > i) continue;
            if (!(p.body || q.body) || !BoundsOverlap(p.lo, p.hi, q.lo, q.hi)) continue;
            TestPair(j, i);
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
