// White interface pictures painted from signed distances, with soft edges so they stay smooth
// when scaled, and tinted by the image that shows them. Kept in the world's TextureLibrary.
#pragma once

#include <algorithm>

#include "engine/core/World.h"
#include "engine/math/Vec2.h"
#include "engine/render/Texture.h"

namespace korvo::UiShapes {

// A w x h white picture whose alpha covers where `signedDistance(x, y)` (pixels, negative
// inside) is below zero, anti-aliased over one pixel.
template <class SignedDistance>
eng::Image Paint(int w, int h, SignedDistance&& signedDistance) {
    eng::Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float d = signedDistance(float(x) + 0.5f, float(y) + 0.5f);
            img.SetPixel(x, y, {1, 1, 1, std::clamp(0.5f - d, 0.0f, 1.0f)});
        }
    return img;
}

// A rounded rectangle of `size` reference pixels with corners of `radius`, painted at half
// size; one texture per size and radius, under a name that says them.
eng::TextureId RoundedRect(eng::World& world, eng::Vec2 size, float radius);

}  // namespace korvo::UiShapes
