// Rectangle layout and the screen-space queries of an element.
#include "engine/ui/UiRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {

// Computes an element's rectangle from its anchors and its parent, and answers screen queries
// through its Transform. Most setters check their input, store it and end in Reshaped or Apply,
// which writes PivotInParent to the local position. Sizes are not stored: Size asks the parent's
// rectangle, which asks its own parent, up to a rect without a parent rect or one driven by a
// canvas. Screen queries combine that fresh size with the transform's placement, so the elements
// above must have been applied first. Finite keeps a NaN from spreading to everything below.
bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

void UiRect::OnCreated() {
    Apply();
    MarkLayoutDirty(*this);
}

// Whether the element takes part in the layout pass.
void UiRect::OnEnabled() {
    MarkLayoutDirty(*this);
}

void UiRect::OnDisabled() {
    MarkLayoutDirty(*this);
}

// A change of size, anchors or pivot moves the children; a new anchored position moves only
// the element, which Apply places at once.
void UiRect::Reshaped() {
    Apply();
    MarkLayoutDirty(*this);
}

void UiRect::SetAnchorMin(Vec2 a) {
    if (!Finite(a)) return;
    _anchorMin = a;
    Reshaped();
}

void UiRect::SetAnchorMax(Vec2 a) {
    if (!Finite(a)) return;
    _anchorMax = a;
    Reshaped();
}

void UiRect::SetAnchors(Vec2 min, Vec2 max) {
    // Both are checked before either is stored, so a bad value cannot leave half an update.
    if (!Finite(min) || !Finite(max)) return;
    _anchorMin = min;
    _anchorMax = max;
    Reshaped();
}

void UiRect::SetPivot(Vec2 p) {
    if (!Finite(p)) return;
    _pivot = p;
    Reshaped();
}

void UiRect::SetAnchoredPosition(Vec2 p) {
    if (!Finite(p)) return;
    _anchoredPosition = p;
    Apply();
}

void UiRect::SetSizeDelta(Vec2 d) {
    if (!Finite(d)) return;
    _sizeDelta = d;
    Reshaped();
}

void UiRect::SetSize(Vec2 size) {
    Vec2 anchorsSpan = Vec2{_anchorMax.x - _anchorMin.x, _anchorMax.y - _anchorMin.y};
    Vec2 parent = ParentRect().Size();
    // Size solved for the delta. For 300 wide in a parent of 400 with anchors 0 and 1 the delta is
    // -100; if the parent later grows to 500, the element becomes 400.
    SetSizeDelta({size.x - anchorsSpan.x * parent.x, size.y - anchorsSpan.y * parent.y});
}

void UiRect::SetOffsets(Vec2 offsetMin, Vec2 offsetMax) {
    if (!Finite(offsetMin) || !Finite(offsetMax)) return;
    // offsetMin = pos - size * pivot, offsetMax = pos + size * (1 - pivot), with size the delta.
    _sizeDelta = offsetMax - offsetMin;
    // For offsets 10 and -10 the delta is -20, and with a pivot of 0.5 the position is 10 - 10 =
    // 0. The delta is set first because this line reads it.
    _anchoredPosition = {offsetMin.x + _sizeDelta.x * _pivot.x, offsetMin.y + _sizeDelta.y * _pivot.y};
    Reshaped();
}

void UiRect::Stretch(float margin) {
    _anchorMin = {0, 0};
    _anchorMax = {1, 1};
    SetOffsets({margin, margin}, {-margin, -margin});
}

void UiRect::SetAlpha(float a) {
    // A value that is not finite keeps the old opacity. No layout is marked, since opacity moves
    // nothing.
    if (std::isfinite(a)) _alpha = std::clamp(a, 0.0f, 1.0f);
}

UiRect::UiRect() {
    // Outdates the cached parent lookup of all rects, as ParentUiRect compares this count.
    ++s_made;
}

const UiRect* UiRect::ParentUiRect() const {
    const Transform* parent = GetTransform().Parent();
    if (!parent) return nullptr;
    // The cache holds for the same parent while the count stands still. A remembered absence is an
    // answer too, so a parent without a rect is not searched again on each call.
    if (parent == _parentFor && _parentMade == s_made) {
        // Gone only when destroyed; then the parent may have another.
        if (const UiRect* r = _parentRect.Get(); r || !_parentHasRect) return r;
    }
    UiRect* r = parent->Owner().GetComponent<UiRect>();
    _parentFor = parent;
    _parentMade = s_made;
    _parentRect = r;
    _parentHasRect = r != nullptr;
    return r;
}

UiBox UiRect::ParentRect() const {
    const UiRect* p = ParentUiRect();
    return p ? p->LocalRect() : UiBox{};
}

Vec2 UiRect::Size() const {
    if (_drivenBy) return _drivenBy->Size();
    Vec2 parent = ParentRect().Size();
    return {(_anchorMax.x - _anchorMin.x) * parent.x + _sizeDelta.x,
            (_anchorMax.y - _anchorMin.y) * parent.y + _sizeDelta.y};
}

UiBox UiRect::LocalRect() const {
    Vec2 size = Size();
    // A rect driven by a canvas is centred on its origin, whatever its own pivot says.
    Vec2 pivot = _drivenBy ? Vec2{0.5f, 0.5f} : _pivot;
    // For a size of 100 by 40 and pivot (0, 1) the box runs from (0, -40) to (100, 0).
    Vec2 min{-pivot.x * size.x, -pivot.y * size.y};
    return {min, min + size};
}

Vec2 UiRect::PivotInParent() const {
    UiBox parent = ParentRect();
    Vec2 span = parent.Size();
    Vec2 aMin{parent.min.x + _anchorMin.x * span.x, parent.min.y + _anchorMin.y * span.y};
    Vec2 aMax{parent.min.x + _anchorMax.x * span.x, parent.min.y + _anchorMax.y * span.y};
    // In a parent whose x runs from -200 to 200, anchors both at 1 give a reference of 200; an
    // anchored x of -30 then puts the pivot at 170.
    Vec2 reference{aMin.x + (aMax.x - aMin.x) * _pivot.x, aMin.y + (aMax.y - aMin.y) * _pivot.y};
    return reference + _anchoredPosition;
}

void UiRect::Apply() {
    if (_drivenBy) {
        _drivenBy->Apply();
        return;
    }
    Transform& t = GetTransform();
    Vec3 local = t.LocalPosition();
    Vec2 p = PivotInParent();
    // Writes just on a difference, so a pass over a settled layout leaves transforms untouched.
    // The z is carried over because layout does not own it.
    if (local.x != p.x || local.y != p.y) t.SetLocalPosition({p.x, p.y, local.z});
}

namespace {
// The corners of `r` placed as Transform::TransformPoint places a local point.
std::array<Vec2, 4> Corners(Vec3 position, Quat rotation, Vec3 scale, UiBox r) {
    auto at = [&](float x, float y) {
        // Scale, then rotation, then translation; ToLocal undoes them in reverse and must stay in
        // step with this.
        Vec3 w = position + rotation * Vec3::Scale(scale, {x, y, 0});
        return Vec2{w.x, w.y};
    };
    return {at(r.min.x, r.min.y), at(r.min.x, r.max.y), at(r.max.x, r.max.y), at(r.max.x, r.min.y)};
}

UiBox BoundsOf(const std::array<Vec2, 4>& c) {
    // Starts from a real corner; starting from zero would stretch the bounds to the screen's
    // origin.
    UiBox b{c[0], c[0]};
    for (Vec2 p : c) {
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    return b;
}
}  // namespace

std::array<Vec2, 4> UiRect::ScreenCorners() const {
    const Transform& t = GetTransform();
    return Corners(t.Position(), t.Rotation(), t.LossyScale(), LocalRect());
}

UiBox UiRect::ScreenBounds() const {
    return BoundsOf(ScreenCorners());
}

Vec2 UiRect::ScreenPosition() const {
    Vec3 p = GetTransform().Position();
    return {p.x, p.y};
}

UiRect::ScreenArea UiRect::Area() const {
    const Transform& t = GetTransform();
    const Vec3 position = t.Position(), scale = t.LossyScale();
    const Quat rotation = t.Rotation();
    const UiBox rect = LocalRect();
    // Keeps the inverse rotation so that each later point test costs no inversion.
    return {position, rotation.Inverse(), scale, rect, BoundsOf(Corners(position, rotation, scale, rect))};
}

bool UiRect::ScreenArea::ToLocal(Vec2 screen, Vec2& local) const {
    // A star scaled to zero covers nothing, not the point at its pivot.
    if (std::fabs(scale.x) < 1e-6f || std::fabs(scale.y) < 1e-6f) return false;
    // Using the element's own z makes the offset flat before it is turned back. With position
    // (100, 50), scale 2 and no rotation, screen (120, 50) gives local (10, 0).
    const Vec3 d = inverseRotation * (Vec3{screen.x, screen.y, position.z} - position);
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    local = {div(d.x, scale.x), div(d.y, scale.y)};
    return Finite(local);
}

bool UiRect::ScreenArea::Contains(Vec2 screen) const {
    Vec2 local;
    return ToLocal(screen, local) && rect.Contains(local);
}

bool UiRect::ScreenToLocal(Vec2 screen, Vec2& local) const {
    const Transform& t = GetTransform();
    const Vec3 s = t.LossyScale();
    // The rectangle and bounds stay empty because ToLocal reads neither.
    return ScreenArea{t.Position(), t.Rotation().Inverse(), s, {}, {}}.ToLocal(screen, local);
}

bool UiRect::ContainsScreenPoint(Vec2 screen) const {
    const Transform& t = GetTransform();
    return ScreenArea{t.Position(), t.Rotation().Inverse(), t.LossyScale(), LocalRect(), {}}.Contains(screen);
}

Canvas* UiRect::GetCanvas() const {
    // Walks up the tree on each call; unlike the parent rect, the canvas is not cached, so
    // reparenting needs no upkeep here.
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        if (Canvas* c = t->Owner().GetComponent<Canvas>()) return c;
    return nullptr;
}

}  // namespace eng
