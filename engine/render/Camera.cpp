// Camera: the orthographic mapping, the per-world screen size and the main camera lookup.
#include "engine/render/Camera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace eng {

namespace {

// The screen belongs to the world, not to a camera: cameras come and go with scenes.
class ScreenSize final : public WorldSystem {
public:
    // No phases: the system is plain per-world storage, written by SetScreenSize and read by
    // ScreenWidth and ScreenHeight.
    static constexpr std::array<Phase, 0> kPhases{};
    explicit ScreenSize(World&) {}
    void RunPhase(World&, Phase) override {}
    int width = Camera::kDefaultScreenWidth;
    int height = Camera::kDefaultScreenHeight;
};

// Enabled cameras in the order they were enabled, across worlds (tests keep several).
std::vector<Camera*>& EnabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

void Forget(Camera* c) {
    std::erase(EnabledCameras(), c);
}

}  // namespace

// EnabledCameras holds raw pointers, so a dying camera must leave it even if OnDisabled has
// already run; erasing an absent one does nothing.
Camera::~Camera() {
    Forget(this);
}

void Camera::OnEnabled() {
    // Enabling twice must not list a camera twice. One that is disabled and enabled again goes to
    // the back, which can change the untagged camera that Main picks.
    if (std::find(EnabledCameras().begin(), EnabledCameras().end(), this) == EnabledCameras().end())
        EnabledCameras().push_back(this);
}

void Camera::OnDisabled() {
    Forget(this);
}

void Camera::SetOrthographicSize(float size) {
    // Written as !(size > 0) so that NaN is refused too. A size of zero would make WorldToViewport
    // divide by zero.
    if (!(size > 0) || !std::isfinite(size)) {
        Log::Warning("Camera: orthographic size " + std::to_string(size) + " refused; it stays " +
                     std::to_string(_orthographicSize));
        return;
    }
    _orthographicSize = size;
}

int Camera::PixelWidth() const {
    return ScreenWidth(GetWorld());
}
int Camera::PixelHeight() const {
    return ScreenHeight(GetWorld());
}

// Viewport 0.5 is the middle of the view, so x and y become signed distances from the camera's
// position. With size 9.6 on a 1080 x 1920 screen the half width is 5.4: viewport (1, 0.5, 10)
// lands 5.4 along right, 0 along up and 10 forward.
Vec3 Camera::ViewportToWorld(const Vec3& v) const {
    const Transform& t = GetTransform();
    float x = (v.x - 0.5f) * 2.0f * HalfWidth();
    float y = (v.y - 0.5f) * 2.0f * HalfHeight();
    return t.Position() + t.Right() * x + t.Up() * y + t.Forward() * v.z;
}

// The inverse of ViewportToWorld: each dot product recovers the distance along one camera axis. In
// that same view, a point 2.7 to the right gives 2.7 / 10.8 + 0.5 = 0.75.
Vec3 Camera::WorldToViewport(const Vec3& w) const {
    const Transform& t = GetTransform();
    Vec3 d = w - t.Position();
    float x = Vec3::Dot(d, t.Right()), y = Vec3::Dot(d, t.Up()), z = Vec3::Dot(d, t.Forward());
    return {x / (2.0f * HalfWidth()) + 0.5f, y / (2.0f * HalfHeight()) + 0.5f, z};
}

Vec3 Camera::ScreenToViewport(const Vec3& s) const {
    return {s.x / float(PixelWidth()), s.y / float(PixelHeight()), s.z};
}

Vec3 Camera::ViewportToScreen(const Vec3& v) const {
    return {v.x * float(PixelWidth()), v.y * float(PixelHeight()), v.z};
}

Vec3 Camera::ScreenToWorld(const Vec3& s) const {
    return ViewportToWorld(ScreenToViewport(s));
}
Vec3 Camera::WorldToScreen(const Vec3& w) const {
    return ViewportToScreen(WorldToViewport(w));
}

Camera* Camera::Main() {
    return World::HasCurrent() ? Main(World::Current()) : nullptr;
}

Camera* Camera::Main(const World& world) {
    Camera* first = nullptr;
    for (Camera* c : EnabledCameras()) {
        // The list mixes worlds, so cameras of other worlds are skipped here.
        if (&c->GetWorld() != &world || !c->ActiveAndEnabled() || c->IsDestroyPending()) continue;
        if (c->Owner().CompareTag(kMainCameraTag)) return c;
        // Only a fallback: the loop goes on, because a tagged camera enabled later still wins.
        if (!first) first = c;
    }
    return first;
}

Camera* Camera::Viewing(const World& world) {
    // Starting from the main camera and replacing it only on a strictly higher priority lets it
    // win ties.
    Camera* best = Main(world);
    for (Camera* c : EnabledCameras()) {
        if (&c->GetWorld() != &world || !c->ActiveAndEnabled() || c->IsDestroyPending()) continue;
        if (!best || c->_drawPriority > best->_drawPriority) best = c;
    }
    return best;
}

void Camera::SetScreenSize(World& world, int width, int height) {
    if (width < 1 || height < 1) {
        Log::Warning("Camera: screen size " + std::to_string(width) + "x" + std::to_string(height) +
                     " refused");
        return;
    }
    auto& s = world.System<ScreenSize>();
    s.width = width;
    s.height = height;
}

int Camera::ScreenWidth(const World& world) {
    const auto* s = world.FindSystem<ScreenSize>();
    // A world without the system reads the same defaults that a new ScreenSize starts with.
    return s ? s->width : kDefaultScreenWidth;
}

int Camera::ScreenHeight(const World& world) {
    const auto* s = world.FindSystem<ScreenSize>();
    return s ? s->height : kDefaultScreenHeight;
}

}  // namespace eng
