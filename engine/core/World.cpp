/*
 * Runs the frame loop and carries scene objects and their components from creation to release.
 * Objects live in reusable slots, while components are also listed in creation order for the
 * start, update and pause passes. UpdateHookState turns the enabled, active and destroy flags into
 * enable and disable hooks and feeds the start queue. Destroy marks and queues, and DestroyPending
 * later runs the hooks and frees the memory. Hooks may add or remove things while a list is being
 * walked, so loops here tend to go by index, removed entries become null or done, and the gaps are
 * closed afterwards.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cassert>

namespace eng {

namespace {
// Head of a chain of worlds linked through _previous; the destructor steps back along it.
World* g_current = nullptr;
// Slack for float frame times, as for task waits.
constexpr double kWaitSlack = 1e-6;
}  // namespace

World::World() : _previous(g_current) {
    g_current = this;
    _components.reserve(1024);
}

// Only roots are destroyed by hand, since their children go with them. g_current is restored last,
// so if this world is the current one, the hooks that run here still reach it through Current().
World::~World() {
    // Objects first: their destruction hooks may still talk to systems.
    for (size_t i = 0; i < _objects.size(); ++i)
        if (_objects[i] && !_objects[i]->GetTransform().Parent()) DestroyImmediate(*_objects[i]);
    _objects.clear();
    _invokes.clear();
    // These lists hold plain pointers to the systems that _systems owns, so they are emptied
    // before their targets go.
    for (auto& list : _phaseSystems) list.clear();
    _systems.clear();
    if (g_current == this) g_current = _previous;
}

World& World::Current() {
    assert(g_current && "no World exists");
    return *g_current;
}
bool World::HasCurrent() {
    return g_current != nullptr;
}

// The counter is shared by all worlds, so a system type has the same slot in each of them. A world
// that has not created some type holds null in that slot or has a shorter vector.
size_t World::NextSystemSlot() {
    static size_t next = 0;
    return next++;
}

// ---------------------------------------------------------------------------------------------
// The frame.

void World::Step(float rawSeconds) {
    // The clock moves first, because the scheduler, the delayed calls and the delayed destruction
    // below all read this frame's number or delta.
    _clock.Advance(rawSeconds);
    _tasks.SetFrame(_clock.frameCount);
    RunPhase(Phase::Input);              // finger down, update and up events
    RunPhase(Phase::Contacts);           // trigger contacts of pairs that began to overlap
    StartNewComponents();                // start hook, once, before a component's first update
    UpdateComponents();                  // update hook of every active component, in creation order
    _tasks.ResumeDue(_clock.deltaTime);  // tasks waiting for the next frame or for time
    RunInvokes();                        // delayed calls and delayed destruction
    RunPhase(Phase::Tweens);             // tweens and sequences
    DestroyPending();                    // what was destroyed this frame goes now
    RunPhase(Phase::EndOfFrame);         // end-of-frame work (the settings file)
    RunPhase(Phase::Draw);               // the draw list
}

void World::RunPhase(Phase p) {
    auto& list = _phaseSystems[size_t(p)];
    // The size is read again each time, so a system created during its own phase is still run in
    // it. Systems run in the order they were created.
    for (size_t i = 0; i < list.size(); ++i) list[i]->RunPhase(*this, p);
}

void World::StartPending() {
    // Starts may make components that start in turn (a level placing its track); a few rounds
    // reach them all, and a chain that keeps making more waits for the next frame.
    for (int round = 0; round < 4 && !_startQueue.empty(); ++round) {
        const size_t before = _startQueue.size();
        StartNewComponents();
        // A round that starts nothing does not shorten the queue: with two components of inactive
        // objects waiting, the size stays 2 and the loop ends.
        if (_startQueue.size() >= before) break;
    }
}

void World::StartNewComponents() {
    // Since the last look nothing waiting was enabled and nothing went: none would start.
    if (!_startQueueStirred) return;
    // Cleared before any hook runs, so that a component enabled by a start hook sets it again and
    // is looked at on the next call.
    _startQueueStirred = false;
    // Components queued by the start hooks below lie past `n` and wait for the next call.
    size_t n = _startQueue.size();
    bool leaving = false;
    for (size_t i = 0; i < n; ++i) {
        Component* c = _startQueue[i];
        if (!c || c->_due.started || c->_due.destroyPending) {
            leaving = true;
            continue;
        }
        // Not active at the moment: it keeps its place in the queue, and UpdateHookState sets the
        // stirred flag when it is enabled.
        if (!c->_due.hookEnabled) continue;
        c->_due.started = true;
        c->OnStarted();
        leaving = true;
    }
    // Nothing started and nothing gone: no hook ran, and every entry would stay.
    if (!leaving) return;
    // Keep the ones still waiting to become active; started and destroyed ones leave.
    std::erase_if(_startQueue, [](Component* c) {
        if (!c) return true;
        if (c->_due.started || c->_due.destroyPending) {
            // The flag must match the queue: it keeps UpdateHookState from queueing a component
            // twice and tells the destroy code whether there is an entry to null out.
            c->_inStartQueue = false;
            return true;
        }
        return false;
    });
}

void World::UpdateComponents() {
    // Done before the size is taken, so that returning components are updated in this very pass.
    if (!_rejoining.empty()) RejoinUpdates();
    // Components added during the pass are started and updated from the next frame on.
    size_t n = _updaters.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _updaters[i];
        if (!c || !UpdateDue(*c)) continue;
        if (c->_noUpdate) {
            // Its class turned out to have no update: it leaves the list.
            _updaters[i] = nullptr;
            c->_updateSlot = Component::kNoSlot;
            _componentsDirty = true;
            continue;
        }
        c->OnUpdate();
    }
}

// Advances the delayed calls, then the delayed destructions. Finished entries are only flagged
// during the loops and erased after them, so indices stay valid while calls add or cancel others.
void World::RunInvokes() {
    double dt = _clock.deltaTime;
    uint64_t frame = _clock.frameCount;
    size_t n = _invokes.size();
    for (size_t i = 0; i < n; ++i) {
        Invocation& inv = _invokes[i];
        if (inv.done) continue;
        if (!inv.owner || inv.owner->IsDestroyPending()) {
            inv.done = true;
            continue;
        }
        // A wait starts counting in the frame after it was made. A call for 0.05 seconds made in
        // frame 10, with steps of 0.02, reaches 0.02 in frame 11, 0.04 in frame 12 and 0.06 in
        // frame 13, where it runs.
        if (inv.frame >= frame) continue;
        inv.elapsed += dt;
        if (inv.elapsed + kWaitSlack < inv.target) continue;
        // Set before the call, because `inv` may dangle once the function has added an entry.
        inv.done = true;
        // The call may add invokes and move the vector: take the function out first.
        std::function<void()> fn = std::move(inv.fn);
        fn();
    }
    std::erase_if(_invokes, [](const Invocation& inv) { return inv.done; });

    n = _delayedDestroys.size();
    for (size_t i = 0; i < n; ++i) {
        DelayedDestroy& d = _delayedDestroys[i];
        if (d.done || d.frame >= frame) continue;
        if (!d.object) {
            d.done = true;
            continue;
        }
        d.elapsed += dt;
        if (d.elapsed + kWaitSlack < d.target) continue;
        d.done = true;
        // This only marks and queues the object; in Step, DestroyPending frees it later in the
        // same frame.
        Destroy(*d.object);
    }
    std::erase_if(_delayedDestroys, [](const DelayedDestroy& d) { return d.done; });
}

// ---------------------------------------------------------------------------------------------
// Objects and hooks.

SceneObject& World::CreateObject(std::string name, Transform* parent) {
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *obj;
    if (!_freeObjectSlots.empty()) {
        ref._slot = _freeObjectSlots.back();
        _freeObjectSlots.pop_back();
        _objects[ref._slot] = std::move(obj);
    } else {
        ref._slot = _objects.size();
        _objects.push_back(std::move(obj));
    }
    ref._scene = _activeScene;
    ref._serial = _nextSerial++;
    if (parent) ref._transform.SetParent(parent, false);
    return ref;
}

SceneObject& World::Instantiate(const ObjectTemplate& tmpl, Transform* parent) {
    return InstantiateAt(tmpl, parent, nullptr, nullptr);
}

SceneObject& World::Instantiate(const ObjectTemplate& tmpl, const Vec3& position, const Quat& rotation,
                                Transform* parent) {
    return InstantiateAt(tmpl, parent, &position, &rotation);
}

// Places the root before running the recipe, so the recipe already sees the position and rotation.
// A nested call leaves its components in _deferredHooks, and the outermost call runs the hooks for
// the whole tree.
SceneObject& World::InstantiateAt(const ObjectTemplate& tmpl, Transform* parent, const Vec3* position,
                                  const Quat* rotation) {
    // Hooks wait until the whole tree is built, so that a component's creation hook
    // sees its siblings and the data the recipe set.
    ++_instantiateDepth;
    size_t firstDeferred = _deferredHooks.size();
    SceneObject& root = CreateObject(tmpl.name, parent);
    if (position) root.GetTransform().SetPosition(*position);
    if (rotation) root.GetTransform().SetRotation(*rotation);
    if (tmpl.build) tmpl.build(root);
    --_instantiateDepth;
    if (_instantiateDepth == 0) {
        // The batch is moved to a local list and _deferredHooks is cut back before any hook runs,
        // because a creation hook may instantiate something itself. The references turn null for
        // components that an earlier hook destroyed.
        std::vector<Ref<Component>> batch(_deferredHooks.begin() + long(firstDeferred), _deferredHooks.end());
        _deferredHooks.resize(firstDeferred);
        for (auto& c : batch)
            if (c && !c->_created) {
                c->_created = true;
                c->OnCreated();
            }
        // A second pass, so that no enable hook from this loop runs before the whole batch has had
        // its creation hooks.
        for (auto& c : batch)
            if (c) UpdateHookState(*c);
    }
    return root;
}

// Registers a new component in the world's lists and runs its first hooks, or defers them while an
// instantiation is under way. _worldSlot and _updateSlot are indices into those lists and must
// follow each entry that moves.
void World::OnComponentAdded(Component& c) {
    c._worldSlot = _components.size();
    _components.push_back(&c);
    if (!c._noUpdate) {
        c._updateSlot = _updaters.size();
        _updaters.push_back(&c);
    }
    // A component added to an object already being destroyed shares its fate: it gets its creation
    // hook but is never enabled or started.
    if (c._owner->_destroyPending) c._due.destroyPending = true;
    if (_instantiateDepth > 0) {
        _deferredHooks.push_back(&c);
        return;
    }
    RunCreateHooks(c);
}

void World::RunCreateHooks(Component& c) {
    Ref<Component> alive(c);
    // Set before the hook, since UpdateHookState ignores components without it; a change of the
    // enabled state made inside OnCreated then takes effect at once.
    c._created = true;
    c.OnCreated();
    // The creation hook may have destroyed the component, in which case `c` must not be touched.
    if (alive) UpdateHookState(c);
}

// Compares the wanted state with the one last reported and runs a hook only when they differ, so
// repeated calls do nothing. hookEnabled is changed before the hook runs, so a nested call for the
// same component does not report the change twice.
void World::UpdateHookState(Component& c) {
    if (!c._created) return;
    bool want = c._enabled && c._owner->_activeInHierarchy && !c._due.destroyPending;
    if (want && !c._due.hookEnabled) {
        c._due.hookEnabled = true;
        if (!c._due.started) {
            _startQueueStirred = true;
            // A component disabled before its start is still queued, so enabling it again must not
            // add a second entry.
            if (!c._inStartQueue) {
                c._inStartQueue = true;
                _startQueue.push_back(&c);
            }
        }
        c.OnEnabled();
    } else if (!want && c._due.hookEnabled) {
        c._due.hookEnabled = false;
        c.OnDisabled();
    }
}

// The new state is read from c._enabled, not from the parameter, so that field must be set before
// the call.
void World::SetComponentEnabled(Component& c, bool) {
    UpdateHookState(c);
}

void World::OnReparented(SceneObject& obj) {
    // A root has no parent to switch it off, so only its own flag counts.
    Transform* p = obj._transform.Parent();
    RefreshActiveTree(obj, p ? p->Owner()._activeInHierarchy : true);
}

void World::RefreshActive(SceneObject& obj) {
    OnReparented(obj);
}

// An object is active when it and all its ancestors are: a child with _activeSelf true under an
// inactive parent gets false here and passes false on to its own children.
void World::RefreshActiveTree(SceneObject& obj, bool parentActive) {
    bool now = parentActive && obj._activeSelf;
    bool was = obj._activeInHierarchy;
    obj._activeInHierarchy = now;
    if (was && !now)
        for (auto& c : obj._components) _tasks.StopAllOf(*c);  // tasks end with their object's activity
    // Goes by index because a hook may add components to this object and move the list.
    if (was != now)
        for (size_t i = 0; i < obj._components.size(); ++i) UpdateHookState(*obj._components[i]);
    for (size_t i = 0; i < obj._transform.Children().size(); ++i)
        RefreshActiveTree(obj._transform.Children()[i]->Owner(), now);
}

// Marks the whole subtree but queues only its top. Destroying a child afterwards returns early; a
// child queued before its parent may be freed with either, and the queued reference then reads
// null.
void World::Destroy(SceneObject& obj) {
    if (obj._destroyPending) return;
    MarkForDestroy(obj);
    _destroyQueue.emplace_back(obj);
}

void World::MarkForDestroy(SceneObject& obj) {
    obj._destroyPending = true;
    for (auto& c : obj._components) c->MarkDestroyPending();
    for (Transform* child : obj._transform.Children()) MarkForDestroy(child->Owner());
}

void World::Destroy(Component& c) {
    if (c._due.destroyPending) return;
    c.MarkDestroyPending();
    _componentDestroyQueue.emplace_back(c);
}

void World::Destroy(SceneObject& obj, float seconds) {
    // The frame number keeps the current frame's delta out of the wait, as for delayed calls. The
    // reference lets the entry lapse if the object goes earlier.
    _delayedDestroys.push_back({Ref<SceneObject>(obj), 0.0, double(seconds), _clock.frameCount, false});
}

void World::DestroyPending() {
    // Destruction hooks may destroy more; go on until nothing is left.
    while (!_destroyQueue.empty() || !_componentDestroyQueue.empty()) {
        // Both queues can grow while hooks run, so the size is read again on each turn. Components
        // queued by the object loop below are taken in the next round of the outer loop.
        for (size_t i = 0; i < _componentDestroyQueue.size(); ++i)
            if (Component* c = _componentDestroyQueue[i].Get()) DestroyComponentNow(*c);
        _componentDestroyQueue.clear();
        for (size_t i = 0; i < _destroyQueue.size(); ++i)
            if (SceneObject* o = _destroyQueue[i].Get()) DestroyNow(*o);
        _destroyQueue.clear();
    }
    CompactComponents();
}

void World::DestroyComponentNow(Component& c) {
    c._due.destroyPending = true;
    // With destroyPending set the wanted state is false, so this runs the disable hook if the
    // component was enabled.
    UpdateHookState(c);
    _tasks.StopAllOf(c);
    CancelAllInvokes(c);
    c.OnDestroyed();
    if (c._inStartQueue) {
        // The entry is nulled, not erased, because StartNewComponents may be walking the queue.
        // The stirred flag makes a later look sweep the gap out.
        std::replace(_startQueue.begin(), _startQueue.end(), &c, static_cast<Component*>(nullptr));
        _startQueueStirred = true;
    }
    _components[c._worldSlot] = nullptr;
    LeaveUpdates(c);
    _componentsDirty = true;
    auto& list = c._owner->_components;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    // Must stay last: the owner's pointer goes here, and `c` with it.
    if (it != list.end()) list.erase(it);
}

void World::DestroyImmediate(SceneObject& obj) {
    MarkForDestroy(obj);
    DestroyNow(obj);
    CompactComponents();
}

void World::DestroyNow(SceneObject& obj) {
    // A hook may destroy this same object at once; the reference then reads null and there is
    // nothing left to release.
    Ref<SceneObject> alive(obj);
    RunDestroyHooks(obj);
    if (!alive) return;
    if (obj._transform.Parent()) {
        auto& siblings = obj._transform.Parent()->_children;
        // Taken out of the parent's list before the release, or the parent would keep a pointer to
        // a freed transform.
        std::erase(siblings, &obj._transform);
        obj._transform._parent = nullptr;
    }
    ReleaseObject(obj);
}

// Runs parent before child, and no memory is freed by this walk itself, so a child's hook can
// still reach its parent's components.
void World::RunDestroyHooks(SceneObject& obj) {
    for (size_t i = 0; i < obj._components.size(); ++i) {
        Component& c = *obj._components[i];
        if (c._due.hookEnabled) {
            c._due.hookEnabled = false;
            c.OnDisabled();
        }
        _tasks.StopAllOf(c);
        CancelAllInvokes(c);
        c.OnDestroyed();
    }
    for (size_t i = 0; i < obj._transform.Children().size(); ++i)
        RunDestroyHooks(obj._transform.Children()[i]->Owner());
}

// Frees children before their parent, without running hooks; RunDestroyHooks has to come first.
// World lists are cleared of each component before the object that owns it goes.
void World::ReleaseObject(SceneObject& obj) {
    for (Transform* child : obj._transform._children) {
        child->_parent = nullptr;
        ReleaseObject(child->Owner());
    }
    obj._transform._children.clear();
    for (auto& c : obj._components) {
        if (c->_inStartQueue) {
            std::replace(_startQueue.begin(), _startQueue.end(), c.get(), static_cast<Component*>(nullptr));
            _startQueueStirred = true;
        }
        _components[c->_worldSlot] = nullptr;
        LeaveUpdates(*c);
        _componentsDirty = true;
    }
    // Copied out because the reset below ends `obj` and its _slot.
    size_t slot = obj._slot;
    _freeObjectSlots.push_back(slot);
    _objects[slot].reset();
}

// Closes the gaps in both lists and keeps the order, renumbering each entry: [A, null, B] becomes
// [A, B] and B's slot goes from 2 to 1. RejoinUpdates relies on _worldSlot still rising with
// creation order afterwards.
void World::CompactComponents() {
    if (!_componentsDirty) return;
    _componentsDirty = false;
    size_t out = 0;
    for (size_t i = 0; i < _components.size(); ++i) {
        if (!_components[i]) continue;
        _components[i]->_worldSlot = out;
        _components[out++] = _components[i];
    }
    _components.resize(out);
    out = 0;
    for (size_t i = 0; i < _updaters.size(); ++i) {
        if (!_updaters[i]) continue;
        _updaters[i]->_updateSlot = out;
        _updaters[out++] = _updaters[i];
    }
    _updaters.resize(out);
}

// Leaves a null behind, so a running update pass keeps its indices. The callers set
// _componentsDirty to have the gap closed.
void World::LeaveUpdates(Component& c) {
    if (c._updateSlot == Component::kNoSlot) return;
    _updaters[c._updateSlot] = nullptr;
    c._updateSlot = Component::kNoSlot;
}

void World::HandOverUpdates(Component& c) {
    // A return still waiting is cancelled first, even if the component is already out of the list;
    // otherwise the next pass would take it back.
    std::erase(_rejoining, Ref<Component>(c));
    if (c._updateSlot == Component::kNoSlot) return;
    LeaveUpdates(c);
    _componentsDirty = true;
}

void World::ResumeUpdates(Component& c) {
    // Nothing to give back if the component has no update, is being destroyed or is still in the
    // list.
    if (c._noUpdate || c._due.destroyPending || c._updateSlot != Component::kNoSlot) return;
    if (std::find(_rejoining.begin(), _rejoining.end(), Ref<Component>(c)) == _rejoining.end())
        _rejoining.emplace_back(c);
}

void World::RejoinUpdates() {
    // Never during a pass: the list must not shift under it. Gaps of this frame are null and
    // ordered by nothing, so the place is the first kept entry created later.
    for (const Ref<Component>& ref : _rejoining) {
        Component* c = ref.Get();
        if (!c || c->_due.destroyPending || c->_updateSlot != Component::kNoSlot) continue;
        // With entries of world slots 2, 5 and 9, a component of slot 7 goes in before 9. If none
        // is later, it goes to the end.
        auto at = std::find_if(_updaters.begin(), _updaters.end(),
                               [c](const Component* u) { return u && u->_worldSlot > c->_worldSlot; });
        at = _updaters.insert(at, c);
        // Entries from the insertion point on have moved by one, so their stored indices must
        // follow; LeaveUpdates would otherwise null the wrong one.
        for (auto it = at; it != _updaters.end(); ++it)
            if (*it) (*it)->_updateSlot = size_t(it - _updaters.begin());
    }
    _rejoining.clear();
}

SceneObject* World::Find(std::string_view name) const {
    for (const auto& o : _objects)
        if (o && o->_activeInHierarchy && !o->_destroyPending && o->_name == name) return o.get();
    return nullptr;
}

std::vector<SceneObject*> World::FindWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (const auto& o : _objects)
        if (o && o->_activeInHierarchy && !o->_destroyPending && o->_tag == tag) out.push_back(o.get());
    return out;
}

std::vector<SceneObject*> World::Roots(int sceneId) const {
    std::vector<SceneObject*> out;
    for (const auto& o : _objects)
        if (o && !o->_transform.Parent() && o->_scene == sceneId && !o->_destroyPending)
            out.push_back(o.get());
    // Slots are reused, so their order is not creation order.
    std::sort(out.begin(), out.end(),
              [](const SceneObject* a, const SceneObject* b) { return a->_serial < b->_serial; });
    return out;
}

size_t World::ObjectCount() const {
    // Each freed slot is listed once, so the difference counts live objects, including inactive
    // ones and those waiting for destruction.
    return _objects.size() - _freeObjectSlots.size();
}

void World::UnloadScene(int sceneId) {
    // Collected first, because destroying empties slots in _objects and hooks may add to it. The
    // references cover a root that an earlier root's hooks already destroyed.
    std::vector<Ref<SceneObject>> roots;
    for (const auto& o : _objects)
        if (o && !o->_transform.Parent() && o->_scene == sceneId) roots.emplace_back(*o);
    for (auto& r : roots)
        if (r) DestroyImmediate(*r);
}

void World::SendApplicationPause(bool paused) {
    // Components added by a pause hook are not told. Inactive, disabled and not yet started ones
    // are.
    size_t n = _components.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = _components[i]; c && !c->_due.destroyPending) c->OnApplicationPause(paused);
}

// ---------------------------------------------------------------------------------------------
// Delayed calls.

void World::AddInvoke(Component& owner, std::string name, float seconds, std::function<void()> fn) {
    Invocation inv;
    inv.owner = Ref<Component>(owner);
    inv.name = std::move(name);
    inv.target = seconds;
    inv.frame = _clock.frameCount;
    inv.fn = std::move(fn);
    _invokes.push_back(std::move(inv));
}

// Ends all waiting calls of that name, not just the first. They are only flagged, as this may be
// called from a function that RunInvokes is running, and RunInvokes erases them after its loop.
void World::CancelInvoke(const Component& owner, std::string_view name) {
    for (auto& inv : _invokes)
        if (!inv.done && inv.owner == &owner && inv.name == name) inv.done = true;
}

void World::CancelAllInvokes(const Component& owner) {
    for (auto& inv : _invokes)
        if (!inv.done && inv.owner.Get() == &owner) inv.done = true;
}

bool World::IsInvoking(const Component& owner, std::string_view name) const {
    for (const auto& inv : _invokes)
        if (!inv.done && inv.owner == &owner && inv.name == name) return true;
    return false;
}

}  // namespace eng
