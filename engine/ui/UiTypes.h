// Small value types of the interface layer: a rectangle, the nine alignments, and the
// callback list that buttons and other widgets raise. Plain values; no scene knowledge.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vec2.h"

namespace eng {

class Component;

// An axis-aligned rectangle by its corners.
struct UiBox {
    Vec2 min;
    Vec2 max;

    float Width() const { return max.x - min.x; }
    float Height() const { return max.y - min.y; }
    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool operator==(const UiBox&) const = default;
};

enum class UiAlign : uint8_t { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// Where an alignment sits in a box: x 0 left, 0.5 centre, 1 right; y 0 bottom, 1 top.
constexpr Vec2 AlignFraction(UiAlign a) {
    int i = int(a);
    return {float(i % 3) * 0.5f, 1.0f - float(i / 3) * 0.5f};
}

// A multicast list of callbacks without arguments (what a click runs). A listener given an
// owner is skipped, and forgotten, once the owner is destroyed. Adding or removing while the
// list runs is safe: a listener added during a run first hears the next one.
class CallbackList {
public:
    using Id = uint64_t;

    Id Add(std::function<void()> fn, Component* owner = nullptr);
    void Remove(Id id);
    void Clear();
    // Live listeners.
    size_t Count() const;
    bool Empty() const { return Count() == 0; }
    void Invoke();

private:
    struct Entry {
        Id id;
        std::function<void()> fn;
        Ref<Component> owner;
        bool hasOwner;
        bool removed;
    };
    std::vector<Entry> _entries;
    int _depth = 0;
    Id _next = 1;
};

}  // namespace eng
