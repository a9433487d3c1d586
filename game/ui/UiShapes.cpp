#include "game/ui/UiShapes.h"

#include <cmath>
#include <string>

#include "engine/render/TextureLibrary.h"

namespace korvo::UiShapes {

eng::TextureId RoundedRect(eng::World& world, eng::Vec2 size, float radius) {
    auto& textures = world.System<eng::TextureLibrary>();
    const int w = std::max(4, int(std::lround(size.x * 0.5f)));
    const int h = std::max(4, int(std::lround(size.y * 0.5f)));
    const float r = std::clamp(radius * 0.5f, 1.0f, float(std::min(w, h)) * 0.5f);
    const std::string name =
        "ui_round_" + std::to_string(w) + "x" + std::to_string(h) + "_" + std::to_string(int(std::lround(r)));
    if (eng::TextureId id = textures.Find(name)) return id;
    const float hw = float(w) * 0.5f, hh = float(h) * 0.5f;
    // Painted when first shown: most panels wait for a level's end, some never come.
    return textures.AddPaintedOnUse(name, [=] {
        return Paint(w, h, [=](float x, float y) {
            // Distance to a box shrunk by the radius, minus the radius.
            const float qx = std::fabs(x - hw) - (hw - r), qy = std::fabs(y - hh) - (hh - r);
            const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - r;
        });
    });
}

}  // namespace korvo::UiShapes
