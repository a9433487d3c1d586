// Orientation changes: reference resolution, row padding and the short re-layout window.
#include "game/ui/FixAspectRatio.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace korvo {

// Polls the sensors on every update and reacts when the reading differs from the last one, or on
// the first update. HandleChange then sets the reference resolution and the row's padding, enables
// the row and tells the listeners. OnUpdate counts the re-layout window down and switches the row
// off at its end.
bool FixAspectRatio::isLandscape() const {
    const eng::World& w = GetWorld();
    return eng::Camera::ScreenHeight(w) < eng::Camera::ScreenWidth(w);
}

void FixAspectRatio::HandleChange(DeviceOrientation reported) {
    initialised = true;
    // prevO keeps the raw reading, while orientation may be replaced below. If prevO took the
    // replacement, a device that goes on reporting Unknown would count as changed on every update.
    orientation = prevO = reported;
    const eng::World& w = GetWorld();
    const int width = eng::Camera::ScreenWidth(w), height = eng::Camera::ScreenHeight(w);
    if (orientation == DeviceOrientation::Unknown || orientation == DeviceOrientation::FaceUp ||
        orientation == DeviceOrientation::FaceDown)
        orientation = width < height ? DeviceOrientation::Portrait : DeviceOrientation::LandscapeLeft;
    // The screen's pixel shape decides, not the reported orientation.
    const bool wide = isLandscape();
    const float sidePadding = wide ? -100.0f : -50.0f;
    if (eng::UiScaler* s = scaler.Get())
        s->SetReferenceResolution(wide ? eng::Vec2{1920, 1080} : eng::Vec2{1080, 1920});
    if (eng::RowLayout* row = layoutGroup.Get()) {
        row->SetPadding({sidePadding, sidePadding, 0, 0});
        row->SetEnabled(true);
    }
    // A new change restarts the full count. OnUpdate counts down in the same call, so an active
    // row goes from 3 to 2 at once and is switched off two updates later.
    recalculateLayout = LAYOUT_UPDATES;
    onOrientationChanged.Invoke();
}

void FixAspectRatio::OnUpdate() {
    const DeviceOrientation reported = DeviceSensors::Orientation();
    if (reported != prevO || !initialised) HandleChange(reported);
    // Only updates in which the row is active count down.
    eng::RowLayout* row = layoutGroup.Get();
    if (recalculateLayout >= 1 && row && row->Owner().ActiveInHierarchy()) {
        if (--recalculateLayout == 0) row->SetEnabled(false);
    }
}

}  // namespace korvo
