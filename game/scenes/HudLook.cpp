// The HUD's own pictures, painted with soft edges so they stay smooth when scaled.
#include "game/scenes/HudLook.h"

#include <algorithm>
#include <cmath>

#include "engine/render/TextureLibrary.h"

namespace scenes::HudLook {

namespace {

using korvo::UiShapes::Paint;

eng::Image Disc(int size) {
    const float c = float(size) * 0.5f, r = c - 1.0f;
    return Paint(size, size, [=](float x, float y) { return std::hypot(x - c, y - c) - r; });
}

// Eight rounded teeth round a ring, with a hole in the middle.
eng::Image Gear(int size) {
    const float c = float(size) * 0.5f;
    const float outer = c * 0.92f, root = c * 0.70f, hole = c * 0.30f;
    constexpr int kTeeth = 8;
    return Paint(size, size, [=](float x, float y) {
        const float dx = x - c, dy = y - c;
        const float r = std::hypot(dx, dy);
        const float angle = std::atan2(dy, dx);
        // A tooth profile: flat tops, steep flanks.
        const float wave = std::cos(angle * kTeeth);
        const float tooth = std::clamp(wave * 2.2f + 0.4f, 0.0f, 1.0f);
        const float edge = root + (outer - root) * tooth;
        const float outside = r - edge;
        const float inHole = hole - r;
        return std::max(outside, inHole);
    });
}

}  // namespace

void EnsureTextures(eng::World& world) {
    auto& textures = world.System<eng::TextureLibrary>();
    // Painted when first drawn, which is not before a level shows its HUD.
    if (!textures.Find(kDisc)) textures.AddPaintedOnUse(kDisc, [] { return Disc(128); });
    if (!textures.Find(kGear)) textures.AddPaintedOnUse(kGear, [] { return Gear(128); });
}

}  // namespace scenes::HudLook
