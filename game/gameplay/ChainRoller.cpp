// ChainRoller: the members' list and its one loop.
#include "game/gameplay/ChainRoller.h"

#include "engine/core/World.h"
#include "game/gameplay/Bubble.h"
#include "game/gameplay/BubbleQueue.h"
#include "game/gameplay/TrackPathHolder.h"

namespace bt {

void ChainRoller::Add(Bubble& b) {
    // The first member's path is the track: a chain's members share its path. Members marked
    // for a track that went read their own (gone) paths from then on.
    if (!_track) {
        _track = b._path;
        for (Bubble* m : _members)
            if (m) m->_onRollerTrack = false;
    }
    b._onRollerTrack = b._path.Get() && b._path == _track;
    if (bt::ChainRoller* old = b._roller.Get()) {
        if (old == this) return;
        old->Remove(b);
    }
    b._roller = this;
    b._rollSlot = _members.size();
    _members.push_back(&b);
    GetWorld().HandOverUpdates(b);
}

void ChainRoller::Remove(Bubble& b) {
    if (b._roller.Get() != this) return;
    b._roller = nullptr;
    b._onRollerTrack = false;
    if (b._rollSlot < _members.size() && _members[b._rollSlot] == &b) {
        _members[b._rollSlot] = nullptr;
        ++_gone;
    }
}

void ChainRoller::Compact() {
    size_t out = 0;
    for (Bubble* b : _members) {
        if (!b) continue;
        b->_rollSlot = out;
        _members[out++] = b;
    }
    _members.resize(out);
    _gone = 0;
}

void ChainRoller::OnUpdate() {
    if (_gone) Compact();
    if (_members.empty() && !chain) {
        eng::Destroy(Owner());
        return;
    }
    Bubble::UpdateEach(_members, GetWorld().Clock().deltaTime, _track);
}

void ChainRoller::OnDestroyed() {
    for (Bubble* b : _members) {
        if (!b) continue;
        b->_roller = nullptr;
        b->_onRollerTrack = false;
        GetWorld().ResumeUpdates(*b);
    }
    _members.clear();
    _gone = 0;
}

}  // namespace bt
