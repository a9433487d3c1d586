// Fitting the main camera's orthographic size to a target aspect ratio.
#include "game/ui/FixCameraAspectRatio.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace korvo {

float FixCameraAspectRatio::FittedSize(int width, int height, float current, float size) {
    const float desired = float(width) / float(height);
    if (desired > current) return (float(width) / current) * size / float(height);
    return size;
}

void FixCameraAspectRatio::OnCreated() {
    if (width <= 0 || height <= 0) {
        eng::Log::Warning("FixCameraAspectRatio: target " + std::to_string(width) + ":" +
                          std::to_string(height) + " is not an aspect ratio; the camera is left alone");
        return;
    }
    // Stored before the camera is looked up, so desiredAspectRatio() answers even without a main
    // camera; after a rejected target it stays 0.
    _desiredAspectRatio = float(width) / float(height);
    eng::Camera* camera = eng::Camera::Main(GetWorld());
    if (!camera) {
        eng::Log::Warning("FixCameraAspectRatio: no main camera to fit");
        return;
    }
    const float current = float(camera->PixelWidth()) / float(camera->PixelHeight());
    camera->SetOrthographicSize(FittedSize(width, height, current, camera->OrthographicSize()));
}

}  // namespace korvo
