// The particle effects: parsed, then every effect made and played for a few long, fast frames
// (where a huge rate or burst used to hang the frame).
#include "engine/core/World.h"
#include "game/effects/ParticleEffectLibrary.h"
#include "tools/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    effects::ParticleEffectLibrary lib;
    lib.Parse(fuzz::AsText(data, size), "effects.json");
    eng::World world;
    world.Clock().timeScale = 10;
    int made = 0;
    for (const std::string& name : lib.Names()) {
        if (++made > 8) break;
        eng::SceneObject& fx = world.Instantiate(lib.Template(name));
        effects::ParticleEffectLibrary::PlayAll(fx);
    }
    for (int i = 0; i < 4; ++i) world.Step(0.1f);
    return 0;
}
