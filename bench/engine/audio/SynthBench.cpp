// Making the game's clips from their recipes, as the program does once at start.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/audio/ClipSynth.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundRecipe.h"

namespace {

const std::string kContent = BT_CONTENT_DIR;

void BM_SynthesizeGameSounds(benchmark::State& state) {
    for (auto _ : state) {
        eng::SoundBank bank;
        bank.LoadContent(kContent);
        benchmark::DoNotOptimize(bank);
    }
}
BENCHMARK(BM_SynthesizeGameSounds)->Unit(benchmark::kMillisecond);

// The longest clip alone: ten seconds of four-layer music.
void BM_SynthesizeMusic(benchmark::State& state) {
    std::ifstream in(kContent + "/sounds.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const eng::SoundRecipeSet set = eng::ParseSoundRecipes(text, "sounds.json");
    const eng::SoundRecipe& music = set.recipes.at("MUSIC");
    for (auto _ : state) benchmark::DoNotOptimize(eng::SynthesizeClip(music, set.sampleRate));
}
BENCHMARK(BM_SynthesizeMusic)->Unit(benchmark::kMillisecond);

}  // namespace
