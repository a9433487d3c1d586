// The sound recipes: parsed, and every usable recipe synthesised into a clip.
#include "engine/audio/ClipSynth.h"
#include "engine/audio/SoundRecipe.h"
#include "tools/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const eng::SoundRecipeSet set = eng::ParseSoundRecipes(fuzz::AsText(data, size), "sounds.json");
    int made = 0;
    for (const auto& [name, recipe] : set.recipes) {
        if (++made > 4) break;
        (void)eng::SynthesizeClip(recipe, set.sampleRate);
    }
    return 0;
}
