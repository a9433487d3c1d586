// ChainRoller: runs the updates of a chain's members in one loop, in the update pass at its own
// place. The chain makes it just before its first members, so that place is theirs: each frame
// every member does exactly what its own update would, in its turn, without a call from the
// world for each one. Members whose roller goes while they stay get their own updates back.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Component.h"

class Bubble;

namespace bt {

class ChainRoller : public eng::Component {
public:
    // Takes over `b`'s update (from the world's pass, or from another roller).
    void Add(Bubble& b);
    // `b` goes: it leaves the loop (its update stays with nobody).
    void Remove(Bubble& b);
    size_t MemberCount() const { return _members.size() - _gone; }

    void OnUpdate() override;
    void OnDestroyed() override;

private:
    void Compact();

    std::vector<Bubble*> _members;  // in the order they came; null where one went
    size_t _gone = 0;
};

}  // namespace bt
