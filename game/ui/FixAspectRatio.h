// korvo::FixAspectRatio: switches the interface's reference resolution between portrait
// (1080 x 1920) and landscape (1920 x 1080) by the screen's shape whenever the device turns,
// and lets a row layout re-arrange itself for a few updates around each change.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RowLayout.h"
#include "engine/ui/UiTypes.h"
#include "game/ui/DeviceOrientation.h"

namespace korvo {

class FixAspectRatio : public eng::Component {
public:
    static constexpr int LAYOUT_UPDATES = 3;

    FixAspectRatio(eng::UiScaler* scalerToSet = nullptr, eng::RowLayout* layout = nullptr)
        : scaler(scalerToSet), layoutGroup(layout) {}

    // Editor-set.
    eng::Ref<eng::UiScaler> scaler;
    eng::CallbackList onOrientationChanged;
    eng::Ref<eng::RowLayout> layoutGroup;

    // State.
    DeviceOrientation orientation = DeviceOrientation::Unknown;
    DeviceOrientation prevO = DeviceOrientation::Unknown;
    bool initialised = false;
    int recalculateLayout = 0;

    // The screen is less tall than wide.
    bool isLandscape() const;

    void OnUpdate() override;

private:
    void HandleChange(DeviceOrientation reported);
};

}  // namespace korvo
