/*
 * Builds canvases and rectangles in a test's world and compares vectors. The objects belong to the
 * world, so the returned references last only as long as it keeps them.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace eng::test {

inline constexpr float kDt = 1.0f / 60;

inline Canvas& MakeCanvas(World& world, const std::string& name = "Canvas", int sortOrder = 0,
                          Vec2 reference = {1080, 1920}, float match = 0.5f) {
    SceneObject& obj = world.CreateObject(name);
    UiScaler& scaler = obj.AddComponent<UiScaler>();
    scaler.SetReferenceResolution(reference);
    scaler.SetMatchWidthOrHeight(match);
    Canvas& canvas = obj.AddComponent<Canvas>();
    canvas.SetSortOrder(sortOrder);
    return canvas;
}

// The defaults describe a 100 by 100 element centred in its parent, so a test can pass {} when
// placement does not matter. With both anchors at one point, sizeDelta is the size itself.
struct RectSpec {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0, 0};
    Vec2 sizeDelta{100, 100};
};

inline UiRect& MakeRect(World& world, Transform& parent, const RectSpec& s,
                        const std::string& name = "Element") {
    SceneObject& obj = world.CreateObject(name, &parent);
    UiRect& r = obj.AddComponent<UiRect>();
    r.SetAnchors(s.anchorMin, s.anchorMax);
    r.SetPivot(s.pivot);
    r.SetAnchoredPosition(s.position);
    r.SetSizeDelta(s.sizeDelta);
    return r;
}

// The tolerance applies to each axis separately, not to the distance; 0 demands equal values.
inline void ExpectNear(Vec2 actual, Vec2 expected, float tolerance, const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

}  // namespace eng::test
