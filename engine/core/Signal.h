// eng::Signal<Args...>: a list of handlers raised in the order they subscribed. It is what every
// event list of the engine and the game is built on (finger events, scene loads, the chain's
// events, scene-bound callbacks), so that these rules hold in one place:
//   - Subscribe gives an id, unique in the process; Unsubscribe(id) takes that handler out,
//     also from inside a raise: it is skipped from then on and freed once the outermost raise
//     has returned, so a running handler is never destroyed under its own feet.
//   - A handler may have an owner component: once the owner is destroyed it is skipped, no
//     longer counted, and forgotten.
//   - A handler subscribed during a raise hears the next raise on, not the current one.
// Not thread-safe: signals belong to the frame's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {

using SignalId = uint64_t;
inline constexpr SignalId kNoSignalId = 0;

namespace detail {
inline SignalId NextSignalId() {
    static SignalId next = 1;
    return next++;
}
}  // namespace detail

template <class... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    // An empty handler is refused (kNoSignalId).
    SignalId Subscribe(Handler handler, Component* owner = nullptr) {
        if (!handler) return kNoSignalId;
        Entry e{detail::NextSignalId(), std::move(handler), Ref<Component>(owner), owner != nullptr};
        const SignalId id = e.id;
        // Adding to the list being walked could move the handler that is running.
        (_depth > 0 ? _pending : _entries).push_back(std::move(e));
        return id;
    }

    // False when no live handler has that id.
    bool Unsubscribe(SignalId id) {
        if (id == kNoSignalId) return false;
        for (Entry& e : _entries)
            if (e.id == id) {
                Drop(e);
                if (_depth == 0) Compact();
                return true;
            }
        for (size_t i = 0; i < _pending.size(); ++i)
            if (_pending[i].id == id) {
                _pending.erase(_pending.begin() + std::ptrdiff_t(i));
                return true;
            }
        return false;
    }

    void UnsubscribeAll() {
        for (Entry& e : _entries) Drop(e);
        _pending.clear();
        if (_depth == 0) Compact();
    }

    // Live handlers, those waiting for the next raise included.
    size_t SubscriberCount() const {
        size_t n = 0;
        for (const auto* list : {&_entries, &_pending})
            for (const Entry& e : *list)
                if (e.Live()) ++n;
        return n;
    }
    bool Empty() const { return SubscriberCount() == 0; }

    void Raise(Args... args) {
        ++_depth;
        const size_t n = _entries.size();
        for (size_t i = 0; i < n; ++i) {
            Entry& e = _entries[i];
            if (e.id == kNoSignalId) continue;
            if (!e.Live()) {
                Drop(e);
                continue;
            }
            e.handler(args...);
        }
        if (--_depth == 0) {
            Compact();
            for (Entry& p : _pending) _entries.push_back(std::move(p));
            _pending.clear();
        }
    }

private:
    struct Entry {
        SignalId id;
        Handler handler;
        Ref<Component> owner;
        bool hasOwner;
        bool Live() const { return id != kNoSignalId && (!hasOwner || owner); }
    };

    void Drop(Entry& e) {
        e.id = kNoSignalId;
        _dirty = true;
    }
    void Compact() {
        if (!_dirty) return;
        std::erase_if(_entries, [](const Entry& e) { return e.id == kNoSignalId; });
        _dirty = false;
    }

    std::vector<Entry> _entries;
    std::vector<Entry> _pending;
    int _depth = 0;
    bool _dirty = false;
};

}  // namespace eng
