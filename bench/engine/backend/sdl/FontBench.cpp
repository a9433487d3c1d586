// Loading the renderer's distance-field font, as the renderer does when it starts, and baking
// the glyphs a level's first frames show.
#include <benchmark/benchmark.h>

#include <string_view>

#include "engine/backend/gles/SdfFont.h"

namespace {

// Loads the font each iteration and measures `text` with it (which bakes its glyphs).
void BM_LoadRendererFont(benchmark::State& state, std::string_view text) {
    const auto file = eng::SdfFont::DefaultFontFile();
    if (file.empty()) {
        state.SkipWithError("no font file on this machine");
        return;
    }
    for (auto _ : state) {
        eng::SdfFont font;
        font.Load(file);
        benchmark::DoNotOptimize(font.Measure(text));
    }
}
BENCHMARK_CAPTURE(BM_LoadRendererFont, load_only, std::string_view())->Unit(benchmark::kMillisecond);
// The values on the bubbles and a praise text.
BENCHMARK_CAPTURE(BM_LoadRendererFont, with_level_text, std::string_view("0123456789 Excellent!"))
    ->Unit(benchmark::kMillisecond);

}  // namespace
