// Mesh renderer bounds and draw items.
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"

namespace eng {

void MeshRenderer::SetStripPoints(std::span<const Vec3> localPoints) {
    // The points are copied, so the caller's span need not outlive this call. The world placement
    // waits until the next CollectDraw.
    _strip.assign(localPoints.begin(), localPoints.end());
    _stripChanged = true;
}

void MeshRenderer::SetStripWidth(float width) {
    // Setting the same width again keeps the placed vertices and their revision.
    if (width != _stripWidth) _stripChanged = true;
    _stripWidth = width;
}

// Needs at least one point, since it reads the front one; CollectDraw calls it only with two or
// more.
void MeshRenderer::PlaceStrip() {
    const Transform& t = GetTransform();
    const Vec3 position = t.Position(), scale = t.LossyScale();
    const Quat rotation = t.Rotation();
    // Exact comparisons: the smallest move, turn or scaling of the transform rebuilds the strip,
    // while an unchanged one keeps its vertices and revision.
    if (!_stripChanged && !_placed.empty() && position == _placedPosition && scale == _placedScale &&
        rotation == _placedRotation)
        return;
    _placed.clear();
    const float width = std::fabs(_stripWidth * scale.x);
    float u = 0;
    Vec3 prev = t.TransformPoint(_strip.front());
    for (const Vec3& p : _strip) {
        Vec3 w = t.TransformPoint(p);
        // u is the distance run so far, measured between world points, so scaling the transform
        // lengthens it. Points at x = 0, 3 and 5 under an identity transform get u = 0, 3 and 5;
        // the first adds nothing because prev starts on it.
        u += Vec3::Distance(prev, w);
        prev = w;
        _placed.push_back({w, Rgba::White(), width, u});
    }
    _placedPosition = position;
    _placedScale = scale;
    _placedRotation = rotation;
    _stripChanged = false;
    // Raised only after a rebuild, so an equal revision means equal vertices.
    ++_placedRevision;
}

eng::Bounds MeshRenderer::Bounds() const {
    const Transform& t = GetTransform();
    Vec3 scale = t.LossyScale();
    if (_kind == MeshKind::Circle) {
        // Round whatever the rotation: only the scale stretches it.
        return {t.Position(), {std::fabs(_size.x * scale.x), std::fabs(_size.y * scale.y), 0}};
    }
    if (_kind == MeshKind::TrackStrip) {
        if (_strip.empty()) return {t.Position(), {}};
        Vec3 lo = t.TransformPoint(_strip.front()), hi = lo;
        for (const Vec3& p : _strip) {
            Vec3 w = t.TransformPoint(p);
            lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
            hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
        }
        // Half the width is added on both x and y whatever way the strip runs, so the box can be
        // larger than the strip. The width follows the x scale alone, as in PlaceStrip.
        float half = std::fabs(_stripWidth * scale.x) * 0.5f;
        return eng::Bounds::FromMinMax(lo - Vec3{half, half, 0}, hi + Vec3{half, half, 0});
    }
    // A rectangle: the box around its four transformed corners.
    float hx = _size.x * 0.5f, hy = _size.y * 0.5f;
    const Vec3 corners[4] = {{-hx, -hy, 0}, {hx, -hy, 0}, {hx, hy, 0}, {-hx, hy, 0}};
    Vec3 lo = t.TransformPoint(corners[0]), hi = lo;
    // A 2 by 1 rectangle turned by 90 degrees about z therefore reports a box 1 wide and 2 high.
    for (const Vec3& c : corners) {
        Vec3 w = t.TransformPoint(c);
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
    }
    return eng::Bounds::FromMinMax(lo, hi);
}

void MeshRenderer::CollectDraw(DrawList& out) {
    if (!_visible) return;
    const Transform& t = GetTransform();
    Vec3 scale = t.LossyScale();
    DrawKind kind = DrawKind::Circle;
    switch (_kind) {
        case MeshKind::Circle:
            kind = DrawKind::Circle;
            break;
        case MeshKind::Quad:
            kind = DrawKind::Quad;
            break;
        case MeshKind::Sprite:
            kind = DrawKind::Sprite;
            break;
        case MeshKind::TrackStrip:
            kind = DrawKind::TrackStrip;
            break;
    }
    DrawItem item = MaterialItem(kind, _material);
    item.position = t.Position();
    item.z = item.position.z;
    // A negative scale mirrors the transform, but the item's size stays positive.
    item.size = {std::fabs(_size.x * scale.x), std::fabs(_size.y * scale.y)};
    item.rotation = t.Rotation().AngleZ();
    if (_kind == MeshKind::TrackStrip) {
        // One point makes no segment. Leaving here, before any vertex or item is added, keeps the
        // draw list untouched.
        if (_strip.size() < 2) return;
        PlaceStrip();
        // Must be read before the vertices are appended: first and count together mark this
        // strip's own range in the shared list.
        item.first = out.VertexCount();
        for (const DrawVertex& v : _placed) out.AddVertex(v);
        item.count = uint32_t(_placed.size());
        item.revision = _placedRevision;
    }
    out.Add(item);
}

}  // namespace eng
