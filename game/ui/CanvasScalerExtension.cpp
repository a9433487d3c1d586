// The one-off choice of the interface scaler's width-or-height weight.
#include "game/ui/CanvasScalerExtension.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace korvo {

float CanvasScalerExtension::WeightFor(int screenWidth, int screenHeight) {
    // Single precision on purpose: an exact 3 : 5 screen rounds to just above 0.6.
    const float ratio = float(screenWidth) / float(screenHeight);
    return double(ratio) > NARROW_RATIO ? 1.0f : 0.5f;
}

void CanvasScalerExtension::OnCreated() {
    eng::UiScaler* scaler = Owner().GetComponent<eng::UiScaler>();
    if (!scaler) {
        eng::Log::Warning("CanvasScalerExtension: " + Owner().Name() + " has no interface scaler to set");
        return;
    }
    const eng::World& w = GetWorld();
    scaler->SetMatchWidthOrHeight(WeightFor(eng::Camera::ScreenWidth(w), eng::Camera::ScreenHeight(w)));
}

}  // namespace korvo
