// Placing the screen-edge objects from the main camera and a measured bubble.
#include "game/gameplay/ViewportBounds.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "game/gameplay/Bubble.h"

// Viewport coordinates run from 0 to 1 across the screen, with y = 0 at the bottom.
void ViewportBounds::OnStarted() {
    // Stays 0 when there is no bubble to measure, which puts the side edges exactly on the
    // screen's edges.
    float d = 0;
    if (eng::SceneObject* obj = bubble.Get()) {
        if (Bubble* b = obj->GetComponent<Bubble>()) {
            b->Setup(EBubbleType::B_1);
            d = b->Diameter();
        }
    }
    eng::Camera* cam = eng::Camera::Main();
    if (!cam) {
        eng::Log::Warning("ViewportBounds found no main camera: the screen edges stay where they are");
        return;
    }
    auto place = [](const eng::Ref<eng::SceneObject>& edge, const eng::Vec3& p) {
        if (eng::SceneObject* e = edge.Get()) e->GetTransform().SetPosition(p);
    };
    place(topEdge, cam->ViewportToWorld({0.5f, 1, 0}));
    place(bottomEdge, cam->ViewportToWorld({0.5f, 0, 0}));
    // Half a diameter goes outward on each side: with d = 1 the left edge moves by -0.5 and the
    // right one by +0.5.
    place(leftEdge, cam->ViewportToWorld({0, 0.5f, 0}) - eng::Vec3{d * 0.5f, 0, 0});
    place(rightEdge, cam->ViewportToWorld({1, 0.5f, 0}) + eng::Vec3{d * 0.5f, 0, 0});
}
