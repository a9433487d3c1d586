// The level's backdrop: a background material different from the previous level's (the
// level manager keeps the last pick across loads), and the ambient light forced to black.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

class RandomBGGradientPicker : public eng::Component {
public:
    std::vector<eng::Material> materials;
    eng::Ref<eng::MeshRenderer> backgroundRenderer;
    // Where the previous level's pick is kept across loads (the scene builder points them at
    // the level manager). Without them, or when `lastPick` answers -1, any material may come.
    std::function<int()> lastPick;
    std::function<void(int)> storePick;

    // The index picked at start, or -1 before then / without materials.
    int PickedIndex() const { return _picked; }

    void OnStarted() override;

private:
    int _picked = -1;
};

class EnsureProperLighting : public eng::Component {
public:
    void OnEnabled() override;
};

// The shipped backdrops: soft vertical gradients in the game's night-sky colours, made into
// textures of the world's library on first use.
std::vector<eng::Material> MakeBackdropMaterials(eng::World& world);
