// Base of every component that shows up in the draw list: mesh renderers, lines, trails,
// particle systems and world text. It registers itself with the world's DrawList when it is
// created and carries the sorting keys that every drawable shares. Once per frame, in the
// draw phase, the list advances it (trails record, particles simulate) and then collects it.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace eng {

class DrawList;
class Material;
struct DrawItem;
enum class DrawKind : uint8_t;

class Drawable : public Component {
public:
    // Sorting: lower layers first, then lower orders, then farther (greater z) first.
    int SortingLayer() const { return _sortingLayer; }
    void SetSortingLayer(int layer) { _sortingLayer = layer; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    // Marks what this drawable shows as the same from frame to frame unless its fields change
    // (DrawItem::still): for the backdrop and the track under everything.
    bool Still() const { return _still; }
    void SetStill(bool still) { _still = still; }

    // Registration lives here, sealed so a subclass cannot skip it.
    void OnCreated() final;

    // Called in the draw phase for active, enabled drawables, before collecting: `dt` is the
    // frame's scaled step, `now` the scaled time.
    virtual void Advance(float /*dt*/, double /*now*/) {}
    // Appends this frame's items to `out`.
    virtual void CollectDraw(DrawList& out) = 0;

protected:
    virtual void OnDrawableCreated() {}
    // An item of `kind` with this drawable's sorting keys and id and the material's colour,
    // texture and texture placement; the caller adds where it goes and its vertices.
    DrawItem MaterialItem(DrawKind kind, const Material& material) const;

private:
    int _sortingLayer = 0;
    int _sortingOrder = 0;
    bool _still = false;
};

}  // namespace eng
