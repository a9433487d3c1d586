/*
 * Chooses the backdrop when a level starts, supplies the gradient materials it chooses from, and
 * blackens the ambient light through a separate component. The picker reads the previous index
 * through one callback, draws among the other materials, then reports the new index through a
 * second callback before applying it to the renderer. The material builder names its textures by
 * table position and looks each name up first, so pixels are computed just for names the texture
 * library lacks.
 */
#include "game/effects/RandomBGGradientPicker.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/TextureLibrary.h"

void RandomBGGradientPicker::OnStarted() {
    // The value -1 matches no index, so nothing is excluded then. With three materials and a last
    // pick of 1, the candidates are 0 and 2.
    const int last = lastPick ? lastPick() : -1;
    std::vector<int> candidates;
    for (int i = 0; i < int(materials.size()); ++i)
        if (i != last) candidates.push_back(i);
    // With a single material there is nothing else to pick: show it again.
    if (candidates.empty() && !materials.empty()) candidates.push_back(0);
    if (candidates.empty()) {
        eng::Log::Warning("RandomBGGradientPicker: no background materials; the backdrop stays as it is");
        return;
    }
    // The draw is a position in the candidate list, not a material index: with candidates 0 and 2,
    // drawing position 1 picks material 2.
    _picked = candidates[size_t(eng::Random::Range(0, int(candidates.size())))];
    // Storing does not depend on the renderer, so the pick is remembered even when no renderer is
    // set.
    if (storePick) storePick(_picked);
    if (backgroundRenderer) backgroundRenderer->SetMaterial(materials[size_t(_picked)]);
}

void EnsureProperLighting::OnEnabled() {
    GetWorld().System<eng::SceneLighting>().SetAmbientColor(eng::Rgba::Black());
}

std::vector<eng::Material> MakeBackdropMaterials(eng::World& world) {
    struct Pair {
        eng::Rgba top, bottom;
    };
    static const Pair kGradients[] = {
        {eng::Rgba::FromBytes(0x1B, 0x1F, 0x4B), eng::Rgba::FromBytes(0x5B, 0x2A, 0x86)},  // indigo to violet
        {eng::Rgba::FromBytes(0x0B, 0x2A, 0x4A), eng::Rgba::FromBytes(0x0E, 0x7C, 0x86)},  // deep sea
        {eng::Rgba::FromBytes(0x2A, 0x10, 0x3B), eng::Rgba::FromBytes(0xA1, 0x3D, 0x63)},  // plum dusk
        {eng::Rgba::FromBytes(0x10, 0x2A, 0x22), eng::Rgba::FromBytes(0x2F, 0x7D, 0x5B)},  // forest night
        {eng::Rgba::FromBytes(0x23, 0x1B, 0x12), eng::Rgba::FromBytes(0x8A, 0x4B, 0x1E)},  // ember
        {eng::Rgba::FromBytes(0x12, 0x14, 0x2E), eng::Rgba::FromBytes(0x3A, 0x55, 0xA8)},  // twilight blue
    };
    auto& textures = world.System<eng::TextureLibrary>();
    std::vector<eng::Material> out;
    int index = 0;
    for (const Pair& g : kGradients) {
        std::string name = "backdrop_" + std::to_string(index++);
        eng::TextureId id = textures.Find(name);
        if (!id) {
            // A tall, narrow strip is enough: the quad stretches it over the screen.
            constexpr int kW = 4, kH = 256;
            eng::Image img(kW, kH);
            for (int y = 0; y < kH; ++y) {
                // Dividing by kH - 1 rather than kH lets the last row reach exactly 1: row 0 gives
                // 0 and row 255 gives 1.
                float t = float(y) / float(kH - 1);
                // Ease the blend so the middle of the screen stays calm.
                float s = t * t * (3 - 2 * t);
                eng::Rgba c = eng::Rgba::Lerp(g.bottom, g.top, s);
                for (int x = 0; x < kW; ++x) img.SetPixel(x, y, c);
            }
            id = textures.Add(name, std::move(img));
        }
        out.emplace_back(name, eng::Rgba::White(), id);
    }
    return out;
}
