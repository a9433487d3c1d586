// PhysicsSystem: the world's trigger contacts and ray casts. It runs in Phase::Contacts,
// once per frame, and is reached with world.System<PhysicsSystem>() (colliders create it).
//
// A contact pass:
//  - takes every active, enabled collider where it stands now; a sphere that moved since the
//    last pass is swept along the straight line from its last position (so a fast shot
//    cannot pass through a wall or a bubble between two frames); boxes are tested where they
//    stand. Each collider's record (bounds, filter group, shape) is kept from pass to pass and
//    looked at again only when something it depends on was touched since (its transform or one
//    above it, its shape, filter, body, activity, destruction) or it moved at the last pass;
//  - tests only pairs where at least one object has a Body, whose contact filters let them meet,
//    and at least one of the two changed since the last pass (moved, resized, turned, came into
//    play, changed its filter): a pair of still colliders keeps its state. While the changed
//    colliders times those their filters let them meet stays small, each changed one is tested
//    against its neighbours: each record keeps an enlarged box around its bounds, and the
//    records of groups it meets whose boxes overlap it are found again only when it leaves
//    that box (so a rolling bubble with nobody near costs no search at all). Otherwise
//    candidates come from a sort-and-sweep along x (the order of the last sweep is kept, so
//    the sort is nearly free);
//  - reports each pair that touches now (or touched on its way) and was not in contact at the
//    end of the last pass, in the order met along the paths (the time of first touch within
//    the frame), and for one pair first to the collider that moved;
//  - a report calls OnTriggerContact on every enabled component of both objects, each given the
//    other collider. A pair reports again only after it has separated, i.e. after a pass at
//    whose end it did not overlap.
// Touching counts as overlapping. Hooks may create, destroy or deactivate anything: the pass
// works on its own snapshot and skips reports whose colliders died or went inactive.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ShapeQueries.h"
#include "engine/physics/WorldFrame.h"

namespace eng {

struct RaycastHit {
    // Valid at least until the end of the frame (destruction is deferred to it).
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;  // outward surface normal at the point
    float distance = 0;
};

class PhysicsSystem final : public WorldSystem {
public:
    static constexpr Phase kPhases[] = {Phase::Contacts};

    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    void RunPhase(World& world, Phase phase) override;

    // The first collider that a ray from `origin` along `direction` (any length, normalised
    // here) hits, trigger or not, of the layers in `layerMask` (by default all but
    // kUnseenByRaysLayer). Colliders that contain the
    // origin are not hit. Shapes are taken as they stand now. False for a zero direction.
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& out,
                 uint32_t layerMask = kDefaultRayLayers) const;

    // Registered colliders, active or not.
    size_t ColliderCount() const { return _colliders.size(); }
    // Whether the pair was overlapping at the end of the last pass (since it was reported).
    bool InContact(const Collider& a, const Collider& b) const;

private:
    friend class Collider;

    // x, y, z and a zero: a moving sphere's record is updated four floats at a time.
    using Lanes = float __attribute__((vector_size(16)));
    // What the pair search reads, one per registered collider at its slot, kept from pass to
    // pass: world bounds of everything the collider covered this frame, and its filter.
    struct alignas(16) Bounds {  // 48 bytes, as the record 160: a slot's place is quick to reach
        Vec3 lo;                 // left as they were while out of play: lo.x orders the sweep
        float loRoom = 0;
        Vec3 hi;
        float hiRoom = 0;
        uint32_t group = 1, mask = kAllLayers;
        bool body = false;
        bool still = false;  // same shape, body and filter as at the last pass
    };
    static bool Meet(const Bounds& p, const Bounds& q) {
        return (p.body || q.body) && (p.group & q.mask) && (q.group & p.mask);
    }
    // The rest of a collider's record: its shape at the last pass and now.
    struct Record {
        Collider* collider = nullptr;  // null for a free slot
        const Transform* transform = nullptr;
        uint32_t serial = 0;
        ColliderShape shape = ColliderShape::Sphere;
        uint32_t group = 0;  // its filter group while in play, and its place in that group
        uint32_t member = 0;
        bool inPlay = false;  // took part in the last pass
        bool quick = false;   // in play, a sphere centred on its object: the rolling bubble's way
        bool moved = false;
        bool searching = false;  // its neighbours are being found again in this pass
        bool lonely = false;     // no neighbours (and the lists are up to date)
        // Its bounds, `moved` and `still` are not worked out yet: while it is lonely nobody
        // reads them (see Settle).
        bool lazy = false;
        float radius = 0;
        Lanes c0{}, c1{};  // sphere centre at the pass before and at the last pass
        Lanes reach{};     // the radius in x, y and z
        // Its bounds grown by a margin, and kept while its bounds stay inside: the pair search
        // looks for its neighbours only when it leaves this box. Empty while out of play.
        Lanes fatLo = Lanes{1, 1, 1, 1} * INFINITY, fatHi = -fatLo;
        // Where a rolling sphere's centre may go with its bounds inside that box (empty where
        // that is not known).
        Lanes innerLo = fatLo, innerHi = fatHi;
        WorldBox box;
    };
    struct Report {
        float t;
        uint32_t firstSerial, secondSerial;
        Ref<Collider> first, second;  // `first` hears of it first
        bool endOverlap;
    };
    // Unregistering a collider clears it from these, so a pointer here is always alive.
    struct Contact {
        uint64_t key;
        Collider* a;
        Collider* b;
    };
    // The colliders in play with one contact filter. Kept from pass to pass: a collider joins
    // or leaves when it comes into play, goes out of it or changes its filter.
    struct FilterGroup {
        uint32_t group = 0, mask = 0;
        std::vector<uint32_t> members;  // slots
        // The members that are not still in this pass; the next pass takes them again.
        std::vector<uint32_t> changed;
        bool Meets(const FilterGroup& o) const { return (group & o.mask) && (o.group & mask); }
    };

    void Register(Collider& c);
    void Unregister(Collider& c);
    void Refresh();
    bool RefreshRolling(uint32_t slot, bool& moved, Record* records, Bounds* bounds);
    void RefreshRecord(uint32_t slot, uint8_t what, WorldFrameCache& frames);
    void Join(uint32_t slot, uint32_t group, uint32_t mask);
    static bool Inside(const Lanes& lo, const Lanes& hi, const Lanes& boxLo, const Lanes& boxHi);
    void NewFat(uint32_t slot, Lanes lo, Lanes hi);
    static void ForgetFat(Record& r);
    void Settle(uint32_t slot);
    void AddNear(uint32_t slot, uint32_t other);
    void DropNear(uint32_t slot);
    void ClearNear();
    void FindNear();
    void Leave(uint32_t slot);
    void CarryStillContacts();
    bool GroupsAreFew() const;
    void FindPairsByGroup();
    void FindPairsSweep();
    void TestPair(uint32_t i, uint32_t j);
    void Dispatch();
    void AddContact(uint64_t key, Collider* a, Collider* b);
    bool WasInContact(uint64_t key) const;
    static uint64_t PairKey(uint32_t a, uint32_t b);
    void Notify(Collider& self, const Ref<Collider>& other);

    std::vector<Collider*> _colliders;  // registration order
    std::vector<Record> _records;       // by slot
    std::vector<Bounds> _bounds;        // by slot
    std::vector<uint32_t> _freeSlots;
    // Slots whose collider's watch is set, in no order, but for those on a group's changed list.
    // A slot is on it at most once, so room for every slot means it never grows while marked.
    PoseQueue _touched;
    std::vector<uint32_t> _touchedRoom;
    std::vector<uint32_t> _taking;      // the pass's own copy of both
    std::vector<uint32_t> _sweepOrder;  // slots, sorted by lower x bound at the last sweep
    std::vector<uint32_t> _open;        // sort-and-sweep: slots whose x range is still open
    // By slot, the records of groups it meets whose enlarged boxes overlap its own (each pair
    // on both lists): every pair that may touch while both stay inside their boxes. Out of
    // date while the sweep is used, and built afresh when the search by group comes back.
    std::vector<std::vector<uint32_t>> _near;
    std::vector<uint32_t> _nearby;    // the slots whose lists are not empty, in no order
    std::vector<uint32_t> _nearbyAt;  // by slot, its place in _nearby
    std::vector<uint32_t> _refat;     // records that got a new enlarged box in this pass
    bool _nearStale = true;
    std::vector<FilterGroup> _groups;  // some may be empty, for reuse
    // Past this many filters in play the pass sweeps instead.
    static constexpr size_t kMaxGroups = 8;
    size_t _inPlay = 0;  // records in a group
    std::vector<Report> _reports;
    std::vector<Contact> _contacts;      // pairs overlapping at the end of the last pass, by key
    std::vector<Contact> _nextContacts;  // being built by this pass
    std::vector<Ref<Component>> _notifyScratch;
    uint32_t _nextSerial = 1;
};

// Ray cast in the current world.
bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& out,
             uint32_t layerMask = kDefaultRayLayers);

}  // namespace eng
