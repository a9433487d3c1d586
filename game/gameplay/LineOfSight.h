// The aiming line: a dotted, scrolling line from the cannon's muzzle toward the aim point
// that bounces off the screen's side edges up to a limit, stops at the first object with the
// breaking tag (a chain bubble), leaves through the top edge, or ends at the wall where the
// shot would burst, marked by the burst icon. Geometry runs in the play plane (z = 0) with
// the main camera's edges taken at Init. The dots stop where the line first runs under the HUD
// (LevelHud::Covers); the computed positions go on to the line's true end.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "engine/render/LineRenderer.h"

class LineOfSight : public eng::Component {
public:
    static constexpr float DISTANCE_BETWEEN_LINE_SEGMENTS = 0.6f;
    static constexpr float LINE_OF_SIGHT_ANIM_SPEED = 2.5f;
    // Passes of the ray before it gives up (the last pass is the one in which i reaches this).
    static constexpr int MAX_RAY_PASSES = 50;

    // Set by the scene.
    eng::Ref<eng::LineRenderer> _lineRenderer;
    eng::Ref<eng::SceneObject> _burstIconObj;

    void Init(eng::Vec3 origin, std::string tagToBreak, int bouncesLimit, float ballDiameter);
    void Reset();
    // Redraws from the current origin toward the screen position `pos` (pixels).
    void UpdateScreenSpaceLineOfSightEnd(eng::Vec3 pos);
    // Redraws from the world point `start` toward the screen position `end`.
    void UpdateLineOfSightStartAndEnd(eng::Vec3 start, eng::Vec3 end);
    void SetColor(eng::Rgba c);
    std::vector<eng::Vec3> GetPositions() const { return _positions; }

    int BouncesLimit() const { return _bouncesLimit; }
    float BallDiameter() const { return _ballDiameter; }
    const std::string& TagToBreak() const { return _tagToBreak; }
    eng::Vec3 Origin() const { return _origin; }
    eng::Vec3 Destination() const { return _destination; }

    void OnUpdate() override;

private:
    void SetupViewportEdges();
    void AddScreeSpacePointToLineOfSight(eng::Vec3 pos);
    eng::Vec3 ProcessRay(eng::Vec3 pos);
    void AddPosition(eng::Vec3 pos);
    bool IntersectsWithEdge(eng::Vec3 rayStart, eng::Vec3 rayEnd, eng::Vec3 edgeStart, eng::Vec3 edgeEnd,
                            eng::Vec3& intersectPoint) const;

    // Where the drawn part of segment a → b first runs under the HUD, as a fraction of it
    // (1 when it never does).
    float CoveredFrom(eng::Vec3 a, eng::Vec3 b) const;

    int _bouncesLimit = 0;
    // The drawn line has reached the HUD: nothing further is drawn until the next redraw.
    bool _drawnUnderHud = false;
    std::vector<eng::Vec3> _positions;
    eng::Vec3 _origin;
    eng::Vec3 _destination;
    eng::Vec3 _rightEdgeStart, _rightEdgeEnd;
    eng::Vec3 _leftEdgeStart, _leftEdgeEnd;
    std::string _tagToBreak;
    float _ballDiameter = 0;
};
