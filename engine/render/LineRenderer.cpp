// Line renderer points and draw items.
#include "engine/render/LineRenderer.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"

namespace eng {

// Points below the new count keep their values, and a negative count empties the line.
void LineRenderer::SetPositionCount(int count) {
    _positions.resize(size_t(count > 0 ? count : 0));
}

void LineRenderer::SetPosition(int index, const Vec3& p) {
    if (index < 0 || size_t(index) >= _positions.size()) {
        Log::Warning("LineRenderer: position index " + std::to_string(index) + " outside 0.." +
                     std::to_string(int(_positions.size()) - 1) + "; ignored");
        return;
    }
    _positions[size_t(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || size_t(index) >= _positions.size()) {
        Log::Warning("LineRenderer: position index " + std::to_string(index) + " outside 0.." +
                     std::to_string(int(_positions.size()) - 1));
        return {};
    }
    return _positions[size_t(index)];
}

// Does not check the index; callers stay within 0..count - 1.
Vec3 LineRenderer::WorldPoint(int i) const {
    const Vec3& p = _positions[size_t(i)];
    return _worldSpace ? p : GetTransform().TransformPoint(p);
}

// Measured between world points, so the object's scale counts for a local-space line. Fewer than
// two points give 0.
float LineRenderer::Length() const {
    float length = 0;
    for (int i = 1; i < GetPositionCount(); ++i) length += Vec3::Distance(WorldPoint(i - 1), WorldPoint(i));
    return length;
}

void LineRenderer::CollectDraw(DrawList& out) {
    int n = GetPositionCount();
    if (n < 2) return;
    float total = Length();
    DrawItem item = MaterialItem(DrawKind::Line, _material);
    item.position = WorldPoint(0);
    // Depth comes from the object even when the points are in world space, so moving the points
    // alone does not change the sorting.
    item.z = GetTransform().Position().z;
    item.size = {_width, _width};
    // Taken before any vertex is added, since it marks where this line's range starts.
    item.first = out.VertexCount();
    item.count = uint32_t(n);
    float u = 0;
    Vec3 prev = WorldPoint(0);
    for (int i = 0; i < n; ++i) {
        Vec3 w = WorldPoint(i);
        u += Vec3::Distance(prev, w);
        prev = w;
        // Colour follows distance, not point index: points at x = 0, 3 and 4 get f = 0, 0.75 and
        // 1. If all points coincide the total is 0, and the start colour is used throughout.
        float f = total > 0 ? u / total : 0;
        out.AddVertex({w, Rgba::Lerp(_startColor, _endColor, f), _width, u});
    }
    out.Add(item);
}

}  // namespace eng
