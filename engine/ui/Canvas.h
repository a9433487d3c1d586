// The root of an interface tree drawn over the screen, and the scaler that maps the canvas's
// reference units onto screen pixels.
//
// A Canvas puts its object at the screen's centre with a uniform scale of the scale factor,
// and sizes its own UiRect to the screen in canvas units (screen pixels ÷ scale factor), so
// every element below it lays out in reference pixels and ends up in screen pixels. Canvases
// draw in sort order (higher on top; equal orders in creation order) after all world items,
// and the topmost one hit receives a pointer. The screen's size is the world's
// (Camera::ScreenWidth/Height). A canvas nested in another is drawn as a root of its own.
//
// UiScaler, on the canvas's object: a reference resolution and a weight between matching the
// screen's width (0) and its height (1), blended in log space:
//   factor = 2 ^ lerp(log2(screenW / refW), log2(screenH / refH), weight).
// Without an enabled scaler the factor is 1 (one unit, one pixel).
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

namespace eng {

class UiRect;

class UiScaler : public Component {
public:
    UiScaler();

    Vec2 ReferenceResolution() const { return _reference; }
    // Sizes that are not positive are refused with a warning.
    void SetReferenceResolution(Vec2 reference);
    float MatchWidthOrHeight() const { return _match; }
    // Clamped to 0..1.
    void SetMatchWidthOrHeight(float weight);

    float Factor(Vec2 screen) const { return Factor(screen, _reference, _match); }
    static float Factor(Vec2 screen, Vec2 reference, float match);

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

    // Counts every new scaler and every change of one, for the canvases' kept factors.
    static uint64_t Changes() { return s_changes; }

private:
    static inline uint64_t s_changes = 0;
    Vec2 _reference{1080, 1920};
    float _match = 0.5f;
};

class Canvas : public Component {
public:
    int SortOrder() const { return _sortOrder; }
    void SetSortOrder(int order);

    // Screen pixels per canvas unit.
    float ScaleFactor() const;
    // The screen in pixels, and in canvas units.
    Vec2 ScreenSize() const;
    Vec2 Size() const;
    UiRect& Rect() const;

    // Places the object over the screen with the scale factor; the layout pass calls it.
    void Apply();
    // The screen, the parent or the object itself has moved since the last Apply, so that
    // it would place the object differently.
    bool PlacementStale() const;
    // Creation order among canvases, the tie-break of equal sort orders.
    uint64_t Serial() const { return _serial; }

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    // What the last Apply saw and wrote.
    struct Placement {
        Vec2 screen;
        bool hasParent = false;
        Vec3 parentPosition, parentScale;
        Quat parentRotation;
        Vec3 localPosition, localScale;
        Quat localRotation;
        bool operator==(const Placement&) const = default;
    };
    Placement Current() const;

    // The scale factor and what it was worked out from.
    struct Factor {
        uint64_t scalerChanges = ~uint64_t(0);
        Vec2 screen;
        Ref<const UiScaler> scaler;
        bool hadScaler = false, scalerEnabled = false;
        float value = 1;
    };

    int _sortOrder = 0;
    uint64_t _serial = 0;
    UiRect* _rect = nullptr;
    mutable Factor _factor;
    Placement _applied;
    bool _placed = false;
};

}  // namespace eng
