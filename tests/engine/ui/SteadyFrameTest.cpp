// Counts heap allocations made while the draw list is built, to hold the interface to its
// promise that a steady frame allocates nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "engine/render/DrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RowLayout.h"
#include "engine/ui/UiImage.h"
#include "tests/engine/ui/UiTestUtil.h"

namespace {
size_t g_allocations = 0;
}

// GCC takes the free() in these replacements for a mismatch with the new they pair with.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace eng {
namespace {

using test::MakeCanvas;
using test::MakeRect;

TEST(UiSystem, SteadyFrameBuildsItsDrawItemsWithoutAllocating) {
    World world;
    Canvas& canvas = MakeCanvas(world);
    UiRect& hud = MakeRect(world, canvas.GetTransform(), {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200}});
    hud.Owner().AddComponent<RowLayout>().SetControlChildSize(true, true);
    for (int i = 0; i < 3; ++i) {
        UiRect& cell = MakeRect(world, hud.GetTransform(), {});
        cell.Owner().AddComponent<UiImage>().SetFill(FillMethod::Radial360);
        cell.Owner().GetComponent<UiImage>()->SetFillAmount(0.5f);
        UiRect& text = MakeRect(world, cell.GetTransform(), {});
        text.Owner().AddComponent<Label>("LEVEL 12", 40).SetOutline(Rgba::Black(), 2);
    }
    MakeRect(world, canvas.GetTransform(), {}).Owner().AddComponent<Button>();
    DrawList& list = world.System<DrawList>();
    world.Step(test::kDt);
    world.Step(test::kDt);

    const size_t before = g_allocations;
    list.Build(world, test::kDt, 1.0);
    EXPECT_EQ(g_allocations - before, 0u);
    // Three pies, and three labels of seven glyphs, each glyph with its outline one item.
    EXPECT_EQ(list.Items().size(), 3u + 3u * 7);
}

}  // namespace
}  // namespace eng
