// Route: the cubic Bezier curve shared by the route preview and FollowRoute.
#include "game/effects/Route.h"

#include "engine/core/Transform.h"

eng::Vec2 Route::CurvePoint(const std::array<eng::Vec2, 4>& p, float t) {
    float u = 1.0f - t;
    return p[0] * (u * u * u) + p[1] * (3.0f * u * u * t) + p[2] * (3.0f * u * t * t) + p[3] * (t * t * t);
}

bool Route::ReadPoints(const eng::Transform& route, std::array<eng::Vec2, 4>& out) {
    if (route.ChildCount() < 4) return false;
    for (int i = 0; i < 4; ++i) out[size_t(i)] = route.Child(i)->Position().XY();
    return true;
}

void Route::DrawPreview(RoutePreview& out) {
    if (controlPoints.size() < 4) return;
    std::array<eng::Vec2, 4> p;
    // All four points are resolved before anything is appended, so a missing one leaves the
    // preview untouched instead of half drawn.
    for (size_t i = 0; i < 4; ++i) {
        eng::SceneObject* point = controlPoints[i].Get();
        if (!point) return;
        p[i] = point->GetTransform().Position().XY();
    }
    // The step 0.05 has no exact binary form, so rounding in the running sum decides whether a
    // last sphere lands at the curve's end.
    for (float t = 0; t <= 1; t += kPreviewStep) {
        gizmosPosition = CurvePoint(p, t);
        out.spheres.push_back({eng::Vec3(gizmosPosition, 0), kPreviewRadius});
    }
    out.lines.push_back({eng::Vec3(p[0], 0), eng::Vec3(p[1], 0)});
    out.lines.push_back({eng::Vec3(p[2], 0), eng::Vec3(p[3], 0)});
}
