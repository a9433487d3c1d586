// Trail recording and draw items.
#include "engine/render/TrailRenderer.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/math/MathUtil.h"
#include "engine/render/DrawList.h"

namespace eng {

float TrailRenderer::Length() const {
    float length = 0;
    for (size_t i = 1; i < _points.size(); ++i)
        length += Vec3::Distance(_points[i - 1].position, _points[i].position);
    return length;
}

void TrailRenderer::Advance(float /*dt*/, double now) {
    _now = now;
    // Expire from the tail; erasing from the front moves the rest without allocating.
    size_t expired = 0;
    while (expired < _points.size() && now - _points[expired].time >= double(_time)) ++expired;
    if (expired > 0) _points.erase(_points.begin(), _points.begin() + long(expired));
    if (!_emitting) return;
    Vec3 head = GetTransform().Position();
    if (!std::isfinite(head.x) || !std::isfinite(head.y) || !std::isfinite(head.z)) return;
    size_t n = _points.size();
    if (n > 0 && Vec3::Distance(_points[n - 1].position, head) < 1e-6f) return;
    // No time has passed since the last point (a frozen game): nothing will ever expire a
    // new one, so the head moves the last point instead.
    if (n > 0 && _points[n - 1].time == now) {
        _points[n - 1].position = head;
        return;
    }
    // Still close to the last kept point: the newest point follows the head instead.
    if (n >= 2 && Vec3::Distance(_points[n - 2].position, head) < _minVertexDistance) {
        _points[n - 1] = {head, now};
        return;
    }
    _points.push_back({head, now});
}

void TrailRenderer::CollectDraw(DrawList& out) {
    if (_points.size() < 2) return;
    DrawItem item = MaterialItem(DrawKind::Trail, _material);
    item.position = _points.back().position;
    item.z = item.position.z;
    item.size = {_width, _width};
    item.first = out.VertexCount();
    item.count = uint32_t(_points.size());
    float u = 0;
    for (size_t i = 0; i < _points.size(); ++i) {
        if (i > 0) u += Vec3::Distance(_points[i - 1].position, _points[i].position);
        // Age 0 at the head, 1 at the end of the trail's time.
        float age = _time > 0 ? Clamp01(float((_now - _points[i].time) / double(_time))) : 1.0f;
        out.AddVertex(
            {_points[i].position, Rgba(1, 1, 1, 1 - age), LerpUnclamped(_width, _endWidth, age), u});
    }
    out.Add(item);
}

}  // namespace eng
