// Loading the renderer's distance-field font, as the renderer does when it starts.
#include <benchmark/benchmark.h>

#include "engine/backend/sdl/SdfFont.h"

namespace {

void BM_LoadRendererFont(benchmark::State& state) {
    const auto file = eng::SdfFont::DefaultFontFile();
    if (file.empty()) {
        state.SkipWithError("no font file on this machine");
        return;
    }
    for (auto _ : state) {
        eng::SdfFont font;
        benchmark::DoNotOptimize(font.Load(file));
    }
}
BENCHMARK(BM_LoadRendererFont)->Unit(benchmark::kMillisecond);

// The glyphs of a level's first frames: the values on the bubbles and a praise text.
void BM_LoadAndBakeLevelText(benchmark::State& state) {
    const auto file = eng::SdfFont::DefaultFontFile();
    if (file.empty()) {
        state.SkipWithError("no font file on this machine");
        return;
    }
    for (auto _ : state) {
        eng::SdfFont font;
        font.Load(file);
        benchmark::DoNotOptimize(font.Measure("0123456789 Excellent!"));
    }
}
BENCHMARK(BM_LoadAndBakeLevelText)->Unit(benchmark::kMillisecond);

}  // namespace
