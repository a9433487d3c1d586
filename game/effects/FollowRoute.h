// FollowRoute: moves its object in the plane z = 0 along a chain of cubic Bezier routes, one after
// the other, starting again with the first after the last. Each route is an object whose first
// four children are the points P0 … P3. Every route takes 1 / speedModifier seconds of scaled
// time (2 s), whatever its length, so a time scale of 0 holds the object where it is.
//
// A route object with fewer than four children (or one that is gone) is a scene error: it is
// reported once and skipped.
#pragma once

#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Task.h"
#include "engine/math/Vec2.h"

class FollowRoute : public eng::Component {
public:
    std::vector<eng::Ref<eng::SceneObject>> routes;  // in travel order
    int routeToGo = 0;                               // the route to travel next
    float tParam = 0;                                // curve parameter of the current route
    eng::Vec2 objectPosition{};                      // the last position computed
    float speedModifier = 0.5f;                      // t gained per second of scaled time
    bool routeTaskAllowed = true;                    // true while no route is being travelled

    void OnStarted() override;
    void OnUpdate() override;

private:
    eng::Task GoByTheRoute(int routeNumber);
    // The points of route `index`, read once per run; false (reported once) for a broken route.
    bool ReadRoute(int index, std::array<eng::Vec2, 4>& points);
    void AdvanceRoute();

    std::vector<bool> _reported;
    bool _reportedEmpty = false;
};
