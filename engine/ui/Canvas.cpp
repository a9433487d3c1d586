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

// Works out how many pixels a canvas unit covers and places the canvas object accordingly. Scalers
// share the counter s_changes, and each canvas keeps its factor until that counter, the screen or
// its scaler's switch differs from what it saw. The constructor counts too, so a canvas that had
// found no scaler looks again. Changes also mark the layout dirty; Apply then writes the transform
// and records the result for PlacementStale to compare.
UiScaler::UiScaler() {
    ++s_changes;
}

void UiScaler::SetReferenceResolution(Vec2 reference) {
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes.
    if (!(reference.x > 0) || !(reference.y > 0) || !std::isfinite(reference.x) ||
        !std::isfinite(reference.y)) {
        Log::Warning("UiScaler: reference resolution " + std::to_string(reference.x) + " x " +
                     std::to_string(reference.y) + " refused; it stays " + std::to_string(_reference.x) +
                     " x " + std::to_string(_reference.y));
        return;
    }
    if (_reference != reference) MarkLayoutDirty(*this);
    _reference = reference;
    ++s_changes;
}

void UiScaler::SetMatchWidthOrHeight(float weight) {
    // Clamping would let NaN through, so it is stopped first.
    if (!std::isfinite(weight)) return;
    const float match = std::clamp(weight, 0.0f, 1.0f);
    if (match != _match) MarkLayoutDirty(*this);
    _match = match;
    ++s_changes;
}

void UiScaler::OnCreated() {
    MarkLayoutDirty(*this);
}
void UiScaler::OnEnabled() {
    ++s_changes;
    MarkLayoutDirty(*this);
}
void UiScaler::OnDisabled() {
    ++s_changes;
    MarkLayoutDirty(*this);
}

float UiScaler::Factor(Vec2 screen, Vec2 reference, float match) {
    if (!(screen.x > 0) || !(screen.y > 0) || !(reference.x > 0) || !(reference.y > 0)) return 1;
    float logWidth = std::log2(screen.x / reference.x);
    float logHeight = std::log2(screen.y / reference.y);
    // With reference 1080 x 1920, a screen of 2160 x 1920 and weight 0.5, the logs are 1 and 0,
    // and the factor is 2^0.5, about 1.41.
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

void Canvas::SetSortOrder(int order) {
    if (order != _sortOrder) MarkLayoutDirty(*this);
    _sortOrder = order;
}

void Canvas::OnEnabled() {
    MarkLayoutDirty(*this);
}
void Canvas::OnDisabled() {
    MarkLayoutDirty(*this);
}

UiRect& Canvas::Rect() const {
    return *_rect;
}

Vec2 Canvas::ScreenSize() const {
    const World& w = GetWorld();
    return {float(Camera::ScreenWidth(w)), float(Camera::ScreenHeight(w))};
}

float Canvas::ScaleFactor() const {
    const Vec2 screen = ScreenSize();
    Factor& f = _factor;
    if (f.scalerChanges == UiScaler::Changes() && f.screen == screen) {
        // A scaler switched on or off while its object is inactive has no hook: read it.
        const UiScaler* s = f.scaler.Get();
        // A scaler that has been destroyed reads as null while hadScaler is true, so the factor is
        // worked out again.
        if (s ? s->Enabled() == f.scalerEnabled : !f.hadScaler) return f.value;
    }
    const UiScaler* scaler = Owner().GetComponent<UiScaler>();
    f.scalerChanges = UiScaler::Changes();
    f.screen = screen;
    f.scaler = scaler;
    f.hadScaler = scaler != nullptr;
    f.scalerEnabled = scaler && scaler->Enabled();
    f.value = f.scalerEnabled ? scaler->Factor(screen) : 1;
    return f.value;
}

Vec2 Canvas::Size() const {
    // A 2160 x 1920 screen at factor 1.41 is about 1527 x 1358 units.
    return ScreenSize() / ScaleFactor();
}

void Canvas::Apply() {
    Transform& t = GetTransform();
    Vec2 screen = ScreenSize();
    float s = ScaleFactor();
    Vec3 parentScale = t.Parent() ? t.Parent()->LossyScale() : Vec3{1, 1, 1};
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    t.SetRotation(Quat::Identity());
    // Dividing by the parent's scale cancels it: factor 2 under a parent scaled by 4 gives a local
    // scale of 0.5. An axis the parent scales to 0 gets 0 instead of a division by zero.
    t.SetLocalScale({div(s, parentScale.x), div(s, parentScale.y), div(1, parentScale.z)});
    t.SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0});
    // Read back after the writes, so that the exact comparison in PlacementStale meets values
    // obtained the same way.
    _applied = Current();
    _placed = true;
}

Canvas::Placement Canvas::Current() const {
    const Transform& t = GetTransform();
    Placement p;
    p.screen = ScreenSize();
    if (const Transform* parent = t.Parent()) {
        // Kept as a flag so that gaining or losing a parent counts as a change even when no number
        // differs.
        p.hasParent = true;
        p.parentPosition = parent->Position();
        p.parentRotation = parent->Rotation();
        p.parentScale = parent->LossyScale();
    }
    p.localPosition = t.LocalPosition();
    p.localRotation = t.LocalRotation();
    p.localScale = t.LocalScale();
    return p;
}

bool Canvas::PlacementStale() const {
    return !_placed || !(Current() == _applied);
}

}  // namespace eng
