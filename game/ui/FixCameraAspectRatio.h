// korvo::FixCameraAspectRatio: widens the main camera's orthographic view, once when created,
// so that a target aspect ratio (width : height) always fits on the screen. A screen wider
// than the target leaves the camera as it is: the view is never narrowed.
#pragma once

#include "engine/core/Component.h"

namespace korvo {

class FixCameraAspectRatio : public eng::Component {
public:
    FixCameraAspectRatio(int targetWidth = 9, int targetHeight = 16)
        : width(targetWidth), height(targetHeight) {}

    // Editor-set target aspect.
    int width;
    int height;

    // The size that fits `width` : `height` on a screen of aspect `current` (unchanged when it
    // already fits).
    static float FittedSize(int width, int height, float current, float size);

    float desiredAspectRatio() const { return _desiredAspectRatio; }
    void OnCreated() override;

private:
    float _desiredAspectRatio = 0;
};

}  // namespace korvo
