// Fill geometry.
#include "engine/ui/UiFill.h"

#include <algorithm>
#include <cmath>

#include "engine/math/MathUtil.h"

namespace eng {

// Works out which part of a box a fill amount leaves visible, keeping no state between calls.
// LinearFill moves one edge of the rectangle and the same edge of the uv box by equal fractions,
// so the texture is cut and not squeezed. RadialFillPolygon sorts the corners by their angle from
// the start and puts those inside the sweep between two points from EdgePoint. Both count an
// amount that is not finite as 0.
FillPart LinearFill(const UiBox& rect, const UiBox& uv, FillMethod method, FillOrigin origin, float amount) {
    float t = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
    FillPart p{rect, uv};
    if (method == FillMethod::Horizontal) {
        if (origin == FillOrigin::Right) {
            // For x from 0 to 200 and t 0.25 the left edge moves to 150, and a uv range of 0 to 1
            // starts at 0.75.
            p.rect.min.x = rect.max.x - rect.Width() * t;
            p.uv.min.x = uv.max.x - uv.Width() * t;
        } else {
            p.rect.max.x = rect.min.x + rect.Width() * t;
            p.uv.max.x = uv.min.x + uv.Width() * t;
        }
    } else if (method == FillMethod::Vertical) {
        if (origin == FillOrigin::Top) {
            p.rect.min.y = rect.max.y - rect.Height() * t;
            p.uv.min.y = uv.max.y - uv.Height() * t;
        } else {
            p.rect.max.y = rect.min.y + rect.Height() * t;
            p.uv.max.y = uv.min.y + uv.Height() * t;
        }
    }
    return p;
}

namespace {

// Where a ray from the centre at `degrees` leaves the rectangle.
Vec2 EdgePoint(const UiBox& rect, float degrees) {
    Vec2 c = rect.Center();
    float hw = rect.Width() * 0.5f, hh = rect.Height() * 0.5f;
    float dx = std::cos(degrees * kDegToRad), dy = std::sin(degrees * kDegToRad);
    float tx = std::fabs(dx) > 1e-7f ? hw / std::fabs(dx) : 1e30f;
    float ty = std::fabs(dy) > 1e-7f ? hh / std::fabs(dy) : 1e30f;
    // The nearer side stops the ray. At 45 degrees in a 200 by 100 box, ty is about 70.7 and tx
    // about 141, so it leaves 50 right of and 50 above the centre.
    float t = std::min(tx, ty);
    return {c.x + dx * t, c.y + dy * t};
}

float Wrap360(float a) {
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below.
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360.0f : a;
}

}  // namespace

int RadialFillPolygon(const UiBox& rect, FillOrigin origin, bool clockwise, float amount,
                      Vec2 (&out)[kMaxRadialPoints]) {
    float t = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
    if (t <= 0 || rect.Width() <= 0 || rect.Height() <= 0) return 0;
    // Indexed by FillOrigin, so the order must match that enum.
    static constexpr float kStart[] = {-90, 0, 90, 180};  // bottom, right, top, left
    const float start = kStart[int(origin)];
    const float sweep = t * 360.0f;
    const float dir = clockwise ? -1.0f : 1.0f;

    // The corners in the order the sweep meets them.
    Vec2 c = rect.Center();
    Vec2 corners[4] = {rect.min, {rect.max.x, rect.min.y}, rect.max, {rect.min.x, rect.max.y}};
    float offsets[4];
    for (int i = 0; i < 4; ++i) {
        float a = std::atan2(corners[i].y - c.y, corners[i].x - c.x) * kRadToDeg;
        offsets[i] = Wrap360(dir * (a - start));
    }
    int order[4] = {0, 1, 2, 3};
    std::sort(order, order + 4, [&](int a, int b) { return offsets[a] < offsets[b]; });

    int n = 0;
    out[n++] = c;
    out[n++] = EdgePoint(rect, start);
    // Corners on the start direction or beyond the sweep are left out. A square half filled from
    // the left gets two corners, five points in all; the most possible is seven.
    for (int i : order)
        if (offsets[i] > 1e-4f && offsets[i] < sweep) out[n++] = corners[i];
    out[n++] = EdgePoint(rect, start + dir * sweep);
    return n;
}

}  // namespace eng
