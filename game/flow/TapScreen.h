// The tap-to-play panel's component: the first press of the primary pointer (the first touch
// or the mouse) while the panel is up shows the HUD and closes the panel.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class TapScreen : public eng::Component {
public:
    // The HUD root that the panel shows when it goes.
    eng::Ref<eng::SceneObject> _headsUpDisplay;

    void OnEnabled() override;
    void OnDisabled() override;
    void OnUpdate() override;

private:
    uint64_t _downListener = 0;
    // The frame in which the primary pointer last went down.
    uint64_t _pressedFrame = UINT64_MAX;
};
