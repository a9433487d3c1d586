// FollowRoute: route travel on scaled time (see FollowRoute.h).
#include "game/effects/FollowRoute.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/effects/Route.h"

void FollowRoute::OnStarted() {
    routeToGo = 0;
    tParam = 0;
    speedModifier = 0.5f;
    routeTaskAllowed = true;
}

void FollowRoute::OnUpdate() {
    if (routes.empty()) {
        if (!_reportedEmpty)
            eng::Log::Warning("FollowRoute on \"" + Owner().Name() + "\": no routes to follow");
        _reportedEmpty = true;
        return;
    }
    if (routeTaskAllowed) StartTask(GoByTheRoute(routeToGo));
}

bool FollowRoute::ReadRoute(int index, std::array<eng::Vec2, 4>& points) {
    eng::SceneObject* route =
        index >= 0 && size_t(index) < routes.size() ? routes[size_t(index)].Get() : nullptr;
    if (route && Route::ReadPoints(route->GetTransform(), points)) return true;
    if (_reported.size() < routes.size()) _reported.resize(routes.size(), false);
    if (index >= 0 && size_t(index) < _reported.size() && !_reported[size_t(index)]) {
        _reported[size_t(index)] = true;
        eng::Log::Warning("FollowRoute on \"" + Owner().Name() + "\": route " + std::to_string(index) +
                          (route ? " has fewer than four points" : " is missing") + "; skipped");
    }
    return false;
}

void FollowRoute::AdvanceRoute() {
    routeToGo = routeToGo + 1 >= int(routes.size()) ? 0 : routeToGo + 1;
    tParam = 0;
    routeTaskAllowed = true;
}

eng::Task FollowRoute::GoByTheRoute(int routeNumber) {
    routeTaskAllowed = false;
    // Read once: moving the points mid-run shows only on the next run of this route.
    std::array<eng::Vec2, 4> p;
    if (!ReadRoute(routeNumber, p)) {
        AdvanceRoute();
        co_return;
    }
    // t is not clamped, so the last position of a run can lie slightly past P3.
    while (tParam < 1) {
        tParam += eng::Time::Delta() * speedModifier;
        objectPosition = Route::CurvePoint(p, tParam);
        GetTransform().SetPosition(eng::Vec3(objectPosition, 0));
        co_await eng::NextFrame{};
    }
    AdvanceRoute();
}
