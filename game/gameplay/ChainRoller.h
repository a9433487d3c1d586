// ChainRoller: runs the updates of a chain's members in one loop, in the update pass at its own
// place. The chain makes it just before its first members, so that place is theirs: each frame
// every member does exactly what its own update would, in its turn, without a call from the
// world for each one. It lives on an object of its own and goes once the chain and its last
// member have gone; members whose roller is destroyed while they stay get their own updates
// back from the next frame on.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Bubble;
class BubbleQueue;
class TrackPathHolder;

namespace bt {

class ChainRoller : public eng::Component {
public:
    // Takes over `b`'s update (from the world's pass, or from another roller).
    void Add(Bubble& b);
    // `b` goes: it leaves the loop (its update stays with nobody).
    void Remove(Bubble& b);
    size_t MemberCount() const { return _members.size() - _gone; }

    eng::Ref<BubbleQueue> chain;  // the chain it rolls for

    void OnUpdate() override;
    void OnDestroyed() override;

private:
    void Compact();

    std::vector<Bubble*> _members;     // in the order they came; null where one went
    eng::Ref<TrackPathHolder> _track;  // the path its members share, looked up once a frame
    size_t _gone = 0;
};

}  // namespace bt
