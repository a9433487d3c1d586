// The aiming line: viewport edges, the bouncing ray, the dotted segments and their scroll.
#include "game/gameplay/LineOfSight.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "game/gameplay/AngleUtils.h"
#include "game/gameplay/LevelHud.h"
#include "game/gameplay/LineUtils.h"

namespace {
// Turns a screen aim point into a chain of world points and a dotted line along them. A redraw
// runs Reset to drop the last line, Init to take the camera edges and the origin, then ProcessRay,
// which goes from wall to wall and hands the corners to AddPosition. AddPosition stores full
// points in _positions but draws only as far as the HUD, so the two can differ. Init must have run
// once before a redraw, which reuses its tag and limits.
constexpr float kCoverStepPixels = 4.0f;

eng::Vec3 Flat(const eng::Vec3& v) {
    return {v.x, v.y, 0};
}

// The main camera's world point of a screen position; without a camera the line cannot
// know the screen, and the point is taken as it is.
eng::Vec3 ScreenToWorld(const eng::Vec3& screen) {
    eng::Camera* cam = eng::Camera::Main();
    return cam ? cam->ScreenToWorld(screen) : screen;
}
}  // namespace

// Start corners are at the bottom, End corners at the top. Without a camera all four are the
// origin, so the edges have no length and no crossing is found.
void LineOfSight::SetupViewportEdges() {
    _positions = {};
    eng::Camera* cam = eng::Camera::Main();
    auto corner = [cam](float vx, float vy) {
        if (!cam) return eng::Vec3{};
        return Flat(cam->ScreenToWorld(cam->ViewportToScreen({vx, vy, 0})));
    };
    _leftEdgeStart = corner(0, 0);
    _rightEdgeStart = corner(1, 0);
    _leftEdgeEnd = corner(0, 1);
    _rightEdgeEnd = corner(1, 1);
}

void LineOfSight::Init(eng::Vec3 origin, std::string tagToBreak, int bouncesLimit, float ballDiameter) {
    SetupViewportEdges();
    _origin = Flat(origin);
    _positions.push_back(_origin);
    if (eng::LineRenderer* line = _lineRenderer.Get()) {
        line->SetPositionCount(1);
        line->SetPosition(0, _origin);
    }
    _tagToBreak = std::move(tagToBreak);
    _ballDiameter = ballDiameter;
    _bouncesLimit = bouncesLimit;
}

void LineOfSight::Reset() {
    if (eng::SceneObject* icon = _burstIconObj.Get()) icon->SetActive(false);
    if (eng::LineRenderer* line = _lineRenderer.Get()) line->SetPositionCount(0);
    _positions.clear();
    // Must be cleared before a redraw, or AddPosition would store points and draw none of them.
    _drawnUnderHud = false;
}

void LineOfSight::UpdateScreenSpaceLineOfSightEnd(eng::Vec3 pos) {
    Reset();
    // Init takes the tag by value, so passing the member that it then overwrites is harmless.
    Init(_origin, _tagToBreak, _bouncesLimit, _ballDiameter);
    AddScreeSpacePointToLineOfSight(pos);
}

void LineOfSight::UpdateLineOfSightStartAndEnd(eng::Vec3 start, eng::Vec3 end) {
    Reset();
    _origin = start;
    Init(start, _tagToBreak, _bouncesLimit, _ballDiameter);
    AddScreeSpacePointToLineOfSight(end);
}

void LineOfSight::SetColor(eng::Rgba c) {
    if (eng::LineRenderer* line = _lineRenderer.Get()) {
        line->SetStartColor(c);
        line->SetEndColor(c);
    }
}

void LineOfSight::AddScreeSpacePointToLineOfSight(eng::Vec3 pos) {
    AddPosition(ProcessRay(pos));
}

eng::Vec3 LineOfSight::ProcessRay(eng::Vec3 pos) {
    _destination = Flat(ScreenToWorld(pos));
    eng::Vec3 start = _origin;
    eng::Vec3 end = _destination;
    eng::Vec3 result = end;
    const eng::Vec3 topDirection = _rightEdgeEnd - _leftEdgeEnd;
    // i is raised before the wall test, so the first wall is number 0: with a limit of 1 the first
    // wall bounces the ray and the second ends it. A pass that meets no edge leaves the ray
    // unchanged, and the pass limit ends the loop.
    for (int i = -1; i < MAX_RAY_PASSES;) {
        const eng::Vec3 d = end - start;
        eng::RaycastHit hit;
        // A hit with another tag does not end the line; the pass goes on to the edges.
        if (eng::Raycast(start, d, hit) && hit.collider && hit.collider->Owner().CompareTag(_tagToBreak)) {
            return hit.point;
        }
        ++i;
        // The edge test treats the ray as an infinite line, so the side must come from d.x, or the
        // wall behind could match.
        const bool right = d.x >= 0;
        eng::Vec3 p;
        if (IntersectsWithEdge(start, end, right ? _rightEdgeStart : _leftEdgeStart,
                               right ? _rightEdgeEnd : _leftEdgeEnd, p)) {
            // Comes before the icon test because this call may set _drawnUnderHud, which keeps the
            // icon hidden.
            AddPosition(p);
            if (i == _bouncesLimit) {
                if (eng::SceneObject* icon = _burstIconObj.Get(); icon && !_drawnUnderHud) {
                    icon->SetActive(true);
                    icon->GetTransform().SetPosition(p);
                }
                return result;
            }
            // Mirror the horizontal part: a ray at θ from +x leaves the wall at 180 − θ. A ray
            // going down (a shot below the cannon) keeps going down, as the shot does.
            eng::Vec3 u;
            if (d.y >= 0) {
                const float theta = AngleUtils::Angle(d, topDirection);
                u = AngleUtils::RotateZ({3, 0, 0}, 180.0f - theta);
            } else {
                // Flipping x alone keeps the descent: (3, -4) becomes (-3, -4), then (-1.8, -2.4)
                // at length 3.
                u = eng::Vec3{-d.x, d.y, 0}.Normalized() * 3.0f;
            }
            start = p;
            end = p + u * 30.0f;
            result = end;
        } else {
            // Out through the top, or through the bottom for a ray going down.
            const bool down = d.y < 0;
            eng::Vec3 t;
            if (IntersectsWithEdge(start, start + d * 50.0f, down ? _leftEdgeStart : _leftEdgeEnd,
                                   down ? _rightEdgeStart : _rightEdgeEnd, t)) {
                t = Flat(t);
                AddPosition(t);
                return t;
            }
        }
    }
    return result;
}

float LineOfSight::CoveredFrom(eng::Vec3 a, eng::Vec3 b) const {
    const bt::LevelHud* hud = bt::LevelHud::Current();
    eng::Camera* cam = eng::Camera::Main();
    if (!hud || !cam) return 1;
    const eng::Vec2 sa = cam->WorldToScreen(a).XY(), sb = cam->WorldToScreen(b).XY();
    // Steps of a few pixels: the HUD's pieces are far larger than that.
    const int steps = std::max(1, int(std::ceil((sb - sa).Length() / kCoverStepPixels)));
    const int k = hud->FirstCoveredStep(sa, sb, steps);
    // Goes back to the last clear sample: with 10 steps and k = 4 the result is 0.3. A covered
    // segment thus gives less than 1, which AddPosition tests for.
    return k < 0 ? 1 : std::max(0.0f, float(k - 1) / float(steps));
}

void LineOfSight::AddPosition(eng::Vec3 pos) {
    eng::Vec3 p = Flat(pos);
    const eng::Vec3 last = _positions.empty() ? p : _positions.back();
    _positions.push_back(p);
    eng::LineRenderer* line = _lineRenderer.Get();
    if (!line || _drawnUnderHud) return;
    if (const float f = CoveredFrom(last, p); f < 1) {
        _drawnUnderHud = true;
        p = last + (p - last) * f;
    }
    // Rounding up keeps the spacing at or below the constant: a length of 1.5 gives 3 parts of
    // 0.5, two points from the loop and the end point after it.
    const int count = int(std::ceil(eng::Vec3::Distance(last, p) / DISTANCE_BETWEEN_LINE_SEGMENTS));
    for (int k = 1; k < count; ++k) line->AddPosition(last + (p - last) * (float(k) / float(count)));
    line->AddPosition(p);
}

bool LineOfSight::IntersectsWithEdge(eng::Vec3 rayStart, eng::Vec3 rayEnd, eng::Vec3 edgeStart,
                                     eng::Vec3 edgeEnd, eng::Vec3& intersectPoint) const {
    if (!LineUtils::LineLineIntersection(intersectPoint, Flat(rayStart), Flat(rayEnd - rayStart),
                                         Flat(edgeStart), Flat(edgeEnd - edgeStart)))
        return false;
    const float l2 = (edgeEnd - edgeStart).LengthSquared();
    // The point is on the edge's line, so it lies between the ends only if neither is farther away
    // than the edge is long.
    return (intersectPoint - edgeStart).LengthSquared() <= l2 &&
           (intersectPoint - edgeEnd).LengthSquared() <= l2;
}

void LineOfSight::OnUpdate() {
    // Taken from the clock, not accumulated, so a redraw does not restart the scroll.
    if (eng::LineRenderer* line = _lineRenderer.Get())
        line->GetMaterial().SetTextureOffset({float(-LINE_OF_SIGHT_ANIM_SPEED * eng::Time::Now()), 0});
}
