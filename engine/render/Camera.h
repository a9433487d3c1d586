// The orthographic camera: what part of the world the screen shows, and the conversions
// between world points, viewport points (0..1, bottom left to top right) and screen points
// (pixels, origin bottom left, y up). In every form z is the distance in front of the camera
// along its forward axis, so viewport (0.5, 0.5, 10) of a camera at z = -10 is the world's
// z = 0 plane.
//
// The camera looks along its transform's forward axis (+z unrotated). Its pixel size is the
// screen's, which the backend sets once per world; it does not draw anything itself.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

namespace eng {

class Camera : public Component {
public:
    static constexpr float kDefaultOrthographicSize = 9.6f;
    static constexpr int kDefaultScreenWidth = 1080;
    static constexpr int kDefaultScreenHeight = 1920;
    static constexpr const char* kMainCameraTag = "MainCamera";

    ~Camera() override;

    // Half the view's height in world units; stays positive.
    float OrthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float size);
    Rgba BackgroundColor() const { return _background; }
    void SetBackgroundColor(const Rgba& c) { _background = c; }

    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const { return float(PixelWidth()) / float(PixelHeight()); }
    // Half the view's size in world units.
    float HalfHeight() const { return _orthographicSize; }
    float HalfWidth() const { return _orthographicSize * Aspect(); }

    Vec3 ViewportToWorld(const Vec3& viewport) const;
    Vec3 WorldToViewport(const Vec3& world) const;
    Vec3 ScreenToWorld(const Vec3& screen) const;
    Vec3 WorldToScreen(const Vec3& world) const;
    Vec3 ScreenToViewport(const Vec3& screen) const;
    Vec3 ViewportToScreen(const Vec3& viewport) const;

    // The first active, enabled camera tagged "MainCamera", else the first active, enabled
    // camera, else null. On the current world, or the one given.
    static Camera* Main();
    static Camera* Main(const World& world);
    // The camera the picture is drawn through: the active one with the highest draw priority
    // (a shake camera over the main one), else the main camera. Conversions use Main.
    static Camera* Viewing(const World& world);
    int DrawPriority() const { return _drawPriority; }
    void SetDrawPriority(int priority) { _drawPriority = priority; }

    // The screen's size in pixels, shared by every camera of the world (1080 x 1920 until the
    // backend says otherwise). Sizes below one pixel are refused with a warning.
    static void SetScreenSize(World& world, int width, int height);
    static int ScreenWidth(const World& world);
    static int ScreenHeight(const World& world);

    void OnEnabled() override;
    void OnDisabled() override;

private:
    float _orthographicSize = kDefaultOrthographicSize;
    int _drawPriority = 0;
    Rgba _background = Rgba::Black();
};

}  // namespace eng
