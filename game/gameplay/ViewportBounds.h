// Places the four screen-edge objects before the first frame: top and bottom at the middle
// of the screen's top and bottom edges, left and right half a bubble's diameter outside the
// side edges (so a shot touches a side wall as its centre reaches the screen's edge). It
// measures the bubble on a set-up B_1 of its own.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class ViewportBounds : public eng::Component {
public:
    // Set by the scene.
    eng::Ref<eng::SceneObject> topEdge;
    eng::Ref<eng::SceneObject> bottomEdge;
    eng::Ref<eng::SceneObject> leftEdge;
    eng::Ref<eng::SceneObject> rightEdge;
    eng::Ref<eng::SceneObject> bubble;  // carries a Bubble, used only to measure

    void OnStarted() override;
};
