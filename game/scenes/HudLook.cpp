// The HUD's own pictures, painted with soft edges so they stay smooth when scaled.
#include "game/scenes/HudLook.h"

#include <algorithm>
#include <cmath>

#include "engine/math/MathUtil.h"
#include "engine/render/TextureLibrary.h"

namespace scenes::HudLook {

namespace {

// Coverage of a pixel whose centre lies `d` pixels outside a shape (negative inside).
float Coverage(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

eng::Image Paint(int w, int h, auto&& signedDistance) {
    eng::Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float a = Coverage(signedDistance(float(x) + 0.5f, float(y) + 0.5f));
            img.SetPixel(x, y, {1, 1, 1, a});
        }
    return img;
}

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
    if (!textures.Find(kDisc)) textures.Add(kDisc, Disc(128));
    if (!textures.Find(kGear)) textures.Add(kGear, Gear(128));
}

eng::TextureId RoundedRect(eng::World& world, eng::Vec2 size, float radius) {
    auto& textures = world.System<eng::TextureLibrary>();
    const int w = std::max(4, int(std::lround(size.x * 0.5f)));
    const int h = std::max(4, int(std::lround(size.y * 0.5f)));
    const float r = std::clamp(radius * 0.5f, 1.0f, float(std::min(w, h)) * 0.5f);
    const std::string name = "hud_round_" + std::to_string(w) + "x" + std::to_string(h) + "_" +
                             std::to_string(int(std::lround(r)));
    if (eng::TextureId id = textures.Find(name)) return id;
    const float hw = float(w) * 0.5f, hh = float(h) * 0.5f;
    return textures.Add(name, Paint(w, h, [=](float x, float y) {
                            // Distance to a box shrunk by the radius, minus the radius.
                            const float qx = std::fabs(x - hw) - (hw - r), qy = std::fabs(y - hh) - (hh - r);
                            const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
                            return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - r;
                        }));
}

}  // namespace scenes::HudLook
