// The callback list.
#include "engine/ui/UiTypes.h"

#include "engine/core/Component.h"

namespace eng {

CallbackList::Id CallbackList::Add(std::function<void()> fn, Component* owner) {
    Id id = _next++;
    if (fn) _entries.push_back({id, std::move(fn), Ref<Component>(owner), owner != nullptr, false});
    return id;
}

void CallbackList::Remove(Id id) {
    for (Entry& e : _entries)
        if (e.id == id) e.removed = true;
    if (_depth == 0) std::erase_if(_entries, [](const Entry& e) { return e.removed; });
}

void CallbackList::Clear() {
    for (Entry& e : _entries) e.removed = true;
    if (_depth == 0) _entries.clear();
}

size_t CallbackList::Count() const {
    size_t n = 0;
    for (const Entry& e : _entries)
        if (!e.removed && (!e.hasOwner || e.owner)) ++n;
    return n;
}

void CallbackList::Invoke() {
    ++_depth;
    // By index and up to the size at the start: a callback may add listeners (which may move
    // the storage) or remove them (which only marks them).
    const size_t n = _entries.size();
    for (size_t i = 0; i < n; ++i) {
        if (_entries[i].removed) continue;
        if (_entries[i].hasOwner && !_entries[i].owner) {
            _entries[i].removed = true;
            continue;
        }
        std::function<void()> fn = _entries[i].fn;  // the entry may move while it runs
        fn();
    }
    if (--_depth == 0) std::erase_if(_entries, [](const Entry& e) { return e.removed; });
}

}  // namespace eng
