// bt::ServiceSlot<I>: the one live implementer of an interface that a lower library declares
// and a higher one implements (the game manager is the chain's play state). It is held
// weakly: once the component behind it is destroyed the slot reads as null, never dangling.
#pragma once

#include "engine/core/Object.h"

namespace bt {

template <class I>
class ServiceSlot {
public:
    static I* Get() { return _owner ? _impl : nullptr; }
    // `owner` is the object whose lifetime `impl` shares (usually the same component).
    static void Set(eng::Object& owner, I& impl) {
        _owner.Reset(&owner);
        _impl = &impl;
    }
    // Clears the slot only if `impl` holds it, so a replaced implementer cannot clear its successor.
    static void Clear(const I& impl) {
        if (_impl != &impl) return;
        _owner.Reset();
        _impl = nullptr;
    }

private:
    static inline eng::Ref<eng::Object> _owner;
    static inline I* _impl = nullptr;
};

}  // namespace bt
