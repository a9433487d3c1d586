// The interface's per-frame cost: building the screen-space draw items of a HUD-sized tree,
// and the hit test a finger makes each frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RowLayout.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace eng;

// A HUD and four panels: 4 rows of 12 images, 10 labels, 8 buttons.
struct Hud {
    World world;
    // Builds the whole tree and then steps the world once, so the benchmarks below start from a
    // tree that has been through a frame.
    Hud() {
        Log::SetConsoleEnabled(false);
        SceneObject& root = world.CreateObject("Canvas");
        root.AddComponent<UiScaler>();
        Canvas& canvas = root.AddComponent<Canvas>();
        for (int p = 0; p < 4; ++p) {
            SceneObject& panel = world.CreateObject("Panel" + std::to_string(p), &canvas.GetTransform());
            UiRect& pr = panel.AddComponent<UiRect>();
            // Each panel spans the full width and 15 percent of the height, with a 5 percent gap
            // to the next: panel 0 covers 0 to 0.15, panel 3 covers 0.6 to 0.75.
            pr.SetAnchors({0, 0.2f * float(p)}, {1, 0.2f * float(p) + 0.15f});
            // With no extra size, the panel is exactly as large as its anchors make it.
            pr.SetSizeDelta({0, 0});
            panel.AddComponent<UiImage>(Rgba{0, 0, 0, 0.5f});
            panel.AddComponent<RowLayout>().SetControlChildSize(true, true);
            for (int i = 0; i < 12; ++i) {
                SceneObject& cell = world.CreateObject("Cell", &panel.GetTransform());
                cell.AddComponent<UiImage>().SetTexture("star");
                // The first two cells of each row are buttons as well as images, eight in all.
                if (i < 2) cell.AddComponent<Button>();
            }
            for (int i = 0; i < 2; ++i) {
                SceneObject& text = world.CreateObject("Text", &panel.GetTransform());
                // Keeps the text out of the row, so the layout shares the panel among the twelve
                // cells only.
                text.AddComponent<UiRect>().SetIgnoreLayout(true);
                text.AddComponent<Label>("LEVEL " + std::to_string(p * 10 + i), 48)
                    .SetOutline(Rgba::Black(), 2);
            }
        }
        // BM_BuildHudDrawItems never steps the world itself and relies on this one.
        world.Step(1.0f / 60);
    }
};

void BM_BuildHudDrawItems(benchmark::State& state) {
    Hud hud;
    DrawList& list = hud.world.System<DrawList>();
    for (auto _ : state) {
        // Called directly with a fixed time step and time, so every iteration builds the same
        // unchanged tree and no update or other phase is timed.
        list.Build(hud.world, 1.0f / 60, 1.0);
        benchmark::DoNotOptimize(list.Items().data());
    }
    // The size of the last build, to check that two runs drew the same amount.
    state.counters["items"] = double(list.Items().size());
}
BENCHMARK(BM_BuildHudDrawItems);

void BM_HitTest(benchmark::State& state) {
    Hud hud;
    UiSystem& ui = hud.world.System<UiSystem>();
    float x = 0;
    for (auto _ : state) {
        // Sweeps the finger across at a fixed height in steps of 7: 7, 14 and so on to 1085, the
        // first value past 1080, then back to 0. The cost is thus averaged over different cells
        // and the space between them.
        x = x > 1080 ? 0 : x + 7;
        benchmark::DoNotOptimize(ui.HitTest({x, 300}));
    }
}
BENCHMARK(BM_HitTest);

void BM_LayoutPass(benchmark::State& state) {
    Hud hud;
    UiSystem& ui = hud.world.System<UiSystem>();
    // Nothing changes between calls, so this is the cost of laying out a tree at rest.
    for (auto _ : state) ui.Layout();
}
BENCHMARK(BM_LayoutPass);

}  // namespace
