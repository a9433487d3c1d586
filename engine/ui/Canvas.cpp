// Canvas placement over the screen and the scaler's factor.
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace eng {

void UiScaler::SetReferenceResolution(Vec2 reference) {
    if (!(reference.x > 0) || !(reference.y > 0) || !std::isfinite(reference.x) ||
        !std::isfinite(reference.y)) {
        Log::Warning("UiScaler: reference resolution " + std::to_string(reference.x) + " x " +
                     std::to_string(reference.y) + " refused; it stays " + std::to_string(_reference.x) +
                     " x " + std::to_string(_reference.y));
        return;
    }
    _reference = reference;
}

void UiScaler::SetMatchWidthOrHeight(float weight) {
    if (std::isfinite(weight)) _match = std::clamp(weight, 0.0f, 1.0f);
}

float UiScaler::Factor(Vec2 screen, Vec2 reference, float match) {
    if (!(screen.x > 0) || !(screen.y > 0) || !(reference.x > 0) || !(reference.y > 0)) return 1;
    float logWidth = std::log2(screen.x / reference.x);
    float logHeight = std::log2(screen.y / reference.y);
    return std::exp2(logWidth + (logHeight - logWidth) * std::clamp(match, 0.0f, 1.0f));
}

void Canvas::OnCreated() {
    static uint64_t nextSerial = 1;
    _serial = nextSerial++;
    _rect = Owner().GetComponent<UiRect>();
    if (!_rect) _rect = &Owner().AddComponent<UiRect>();
    _rect->_drivenBy = this;
    GetWorld().System<UiSystem>().Register(*this);
    Apply();
}

UiRect& Canvas::Rect() const {
    return *_rect;
}

Vec2 Canvas::ScreenSize() const {
    const World& w = GetWorld();
    return {float(Camera::ScreenWidth(w)), float(Camera::ScreenHeight(w))};
}

float Canvas::ScaleFactor() const {
    const UiScaler* scaler = Owner().GetComponent<UiScaler>();
    if (!scaler || !scaler->Enabled()) return 1;
    return scaler->Factor(ScreenSize());
}

Vec2 Canvas::Size() const {
    return ScreenSize() / ScaleFactor();
}

void Canvas::Apply() {
    Transform& t = GetTransform();
    Vec2 screen = ScreenSize();
    float s = ScaleFactor();
    Vec3 parentScale = t.Parent() ? t.Parent()->LossyScale() : Vec3{1, 1, 1};
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    t.SetRotation(Quat::Identity());
    t.SetLocalScale({div(s, parentScale.x), div(s, parentScale.y), div(1, parentScale.z)});
    t.SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0});
}

}  // namespace eng
