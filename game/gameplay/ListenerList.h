// ListenerList<Args...>: the multicast callback lists of the chain play (onBubbleHit,
// onBubbleCreated, onMatchMade, onGoalBubbleDestroyed). Unlike Korvo::CallbackList it can
// remove a listener by the id AddListener gave, also from inside a raise: a listener removed
// during a raise is skipped from then on and freed once the outermost raise has returned, so
// the listener that is running is never destroyed under its own feet. Listeners added during
// a raise join from the next raise on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

using ListenerId = uint32_t;
inline constexpr ListenerId kNoListener = 0;

template <class... Args>
class ListenerList {
public:
    using Listener = std::function<void(Args...)>;

    // An empty function is refused (kNoListener).
    ListenerId AddListener(Listener listener) {
        if (!listener) return kNoListener;
        ListenerId id = _nextId++;
        if (_nextId == kNoListener) _nextId = 1;
        (_depth > 0 ? _pending : _entries).push_back({id, std::move(listener)});
        return id;
    }
    // False when no live listener has that id.
    bool RemoveListener(ListenerId id) {
        if (id == kNoListener) return false;
        for (auto& e : _entries)
            if (e.id == id) {
                e.id = kNoListener;
                _dirty = true;
                if (_depth == 0) Compact();
                return true;
            }
        for (size_t i = 0; i < _pending.size(); ++i)
            if (_pending[i].id == id) {
                _pending.erase(_pending.begin() + long(i));
                return true;
            }
        return false;
    }
    void RemoveAllListeners() {
        for (auto& e : _entries) e.id = kNoListener;
        _pending.clear();
        _dirty = true;
        if (_depth == 0) Compact();
    }
    size_t ListenerCount() const {
        size_t n = _pending.size();
        for (const auto& e : _entries)
            if (e.id != kNoListener) ++n;
        return n;
    }
    bool Empty() const { return ListenerCount() == 0; }

    // Calls every live listener in the order they were added.
    void Invoke(Args... args) {
        ++_depth;
        // Adds go to _pending while raising, so _entries never reallocates under a listener.
        const size_t n = _entries.size();
        for (size_t i = 0; i < n; ++i)
            if (_entries[i].id != kNoListener) _entries[i].fn(args...);
        if (--_depth == 0) {
            if (_dirty) Compact();
            if (!_pending.empty()) {
                for (auto& p : _pending) _entries.push_back(std::move(p));
                _pending.clear();
            }
        }
    }

private:
    struct Entry {
        ListenerId id;
        Listener fn;
    };
    void Compact() {
        std::erase_if(_entries, [](const Entry& e) { return e.id == kNoListener; });
        _dirty = false;
    }

    std::vector<Entry> _entries;
    std::vector<Entry> _pending;
    ListenerId _nextId = 1;
    int _depth = 0;
    bool _dirty = false;
};
