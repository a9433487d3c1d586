/*
 * Plays short levels through GameOnScreen::Run and judges the picture by its pixels: the colours
 * of the chain's balls, the score label and the aiming line. Each test fills a Script with
 * touches, beginning with the tap that dismisses the panel, and a look callback that Run calls
 * after a frame is presented. The callback keeps its samples in locals of the test, and the label
 * and aiming tests compare them once Run has returned. A failed ASSERT inside the callback leaves
 * just that call, so the rest of the run still goes on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GameOnScreen.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiRect.h"
#include "game/flow/UserInterfaceManager.h"
#include "game/gameplay/Bubble.h"
#include "game/gameplay/BubbleQueue.h"
#include "game/gameplay/Cannon.h"
#include "game/gameplay/CustomLevel.h"
#include "game/scenes/ContentLoader.h"

namespace bt::test {
namespace {

using Vec2 = eng::Vec2;
using Vec3 = eng::Vec3;

// The pre-level panel goes with a tap; play starts half a second later.
constexpr uint64_t kDismissAt = 3;
// Frame 3 + 45 = 48, where the label and aiming tests take their first sample.
constexpr uint64_t kPlaying = kDismissAt + 45;

CustomLevel* Level(eng::World& world) {
    return world.FindComponent<CustomLevel>();
}

// The block of pixels inside a screen box, for comparing frames.
std::vector<eng::Rgba> Block(const eng::Image& img, eng::UiBox box) {
    // Pixels go in row by row, so two blocks of the same box match index by index.
    std::vector<eng::Rgba> out;
    // Clamped to the image, with the pixel under the far edge included: x from 10.4 to 20.6 reads
    // columns 10 to 20. A box wholly off the screen gives an empty block.
    const int x0 = std::max(0, int(box.min.x)), x1 = std::min(img.width, int(box.max.x) + 1);
    const int y0 = std::max(0, int(box.min.y)), y1 = std::min(img.height, int(box.max.y) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) out.push_back(img.Pixel(x, y));
    return out;
}

int Differing(const std::vector<eng::Rgba>& a, const std::vector<eng::Rgba>& b) {
    int n = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        n += GameOnScreen::ColourDistance(a[i], b[i]) > 0.06f;
    return n;
}

TEST_F(GameOnScreen, ChainBubblesShowTheirValuesColourWhereTheyAre) {
    auto colors = content::LoadColors(content::ContentDir() / "colors.json");
    Script script;
    script.Tap(kDismissAt, {135, 240});
    int looked = 0;
    script.look = [&](eng::World& world, uint64_t frame) {
        if (frame != 40) return;
        CustomLevel* level = Level(world);
        ASSERT_TRUE(level && level->_queue);
        const auto& bubbles = level->_queue->GetAllBubbles();
        ASSERT_EQ(bubbles.size(), 3u);
        for (const auto& ref : bubbles) {
            Bubble* b = ref.Get();
            ASSERT_TRUE(b);
            const eng::Rgba want = colors[size_t(b->Type())].color;
            SCOPED_TRACE(b->ToString());
            auto* mesh = b->Owner().GetComponentInChildren<eng::MeshRenderer>();
            ASSERT_TRUE(mesh);
            const Vec3 c = b->GetTransform().Position();
            // Half the mesh's width serves as the ball's radius.
            const float r = mesh->Bounds().size.x * 0.5f;
            ASSERT_GT(r, 0.1f);
            // A ring inside the ball, clear of the value printed in its middle.
            std::vector<eng::Rgba> ring;
            for (int k = 0; k < 8; ++k) {
                // Steps of 45 degrees, an eighth of a turn.
                const float a = float(k) * 0.785398f;
                ring.push_back(PixelAtWorld(c + Vec3{std::cos(a), std::sin(a), 0} * (0.6f * r)));
            }
            std::sort(ring.begin(), ring.end(),
                      [](const eng::Rgba& x, const eng::Rgba& y) { return Hue(x) < Hue(y); });
            // Fifth of eight by hue, so a few stray pixels at either end of the order do not
            // decide the colour.
            const eng::Rgba median = ring[4];
            float h, s, v;
            median.ToHsv(h, s, v);
            // The distance goes round the hue circle: 0.98 and 0.01 are 10.8 degrees apart and
            // pass.
            EXPECT_LT(HueDistance(h, Hue(want)), 15.0f)
                << "pixel (" << median.r << ", " << median.g << ", " << median.b << ")";
            // A grey or nearly black pixel has no meaningful hue, so a hue match alone would prove
            // little.
            EXPECT_GT(s, 0.3f);
            EXPECT_GT(v, 0.3f);
            // Above the ball, off the track, it is not there.
            EXPECT_GT(ColourDistance(PixelAtWorld(c + Vec3{0, 2.2f * r, 0}), median), 0.2f);
            ++looked;
        }
    };
    // Three values that do not merge.
    Run(WriteLevel("\"B_64\", \"B_4\", \"B_256\"", 2.0f), 41, script);
    // Fails if frame 40 was not reached or an ASSERT cut the loop short.
    EXPECT_EQ(looked, 3);
}

TEST_F(GameOnScreen, HudScoreLabelRedrawsWhenTheScoreChanges) {
    Script script;
    script.Tap(kDismissAt, {135, 240});
    eng::UiBox box{};
    std::vector<eng::Rgba> shown, still, changed, back;
    script.look = [&](eng::World& world, uint64_t frame) {
        UserInterfaceManager* ui = UserInterfaceManager::Instance();
        ASSERT_TRUE(ui);
        ASSERT_TRUE(ui->_scoreTxt) << "the HUD has no score label";
        if (frame == kPlaying) {
            box = ui->_scoreTxt->Rect().ScreenBounds();
            shown = Block(Pixels(), box);
        } else if (frame == kPlaying + 1) {
            still = Block(Pixels(), box);
            // Set after this frame's pixels were copied; the new text gets two frames to appear
            // before the next sample.
            ui->UpdateLevelScore(1230, 1230);
        } else if (frame == kPlaying + 3) {
            changed = Block(Pixels(), box);
            ui->UpdateLevelScore(-1230, 0);
        } else if (frame == kPlaying + 5) {
            back = Block(Pixels(), box);
        }
        (void)world;
    };
    Run(WriteLevel("\"B_4\"", 2.0f), kPlaying + 5, script);
    // The box stays zero-sized if the first sample was never taken.
    ASSERT_GT(box.Width(), 4.0f);
    ASSERT_GT(box.Height(), 4.0f);
    ASSERT_FALSE(shown.empty());
    // The control for the next check: with no score change the label must hold still, or a
    // difference would prove nothing.
    EXPECT_EQ(Differing(shown, still), 0) << "the label's pixels move on their own";
    EXPECT_GT(Differing(shown, changed), 20) << "1230 looks like 0";
    EXPECT_EQ(Differing(shown, back), 0) << "back at 0 it should look as before";
}

TEST_F(GameOnScreen, AimingLineIsDrawnWhileAFingerIsDownAndGoneAfterRelease) {
    // The chain runs along the top, away from the aim; the finger aims up and to the left.
    const Vec2 finger{60, 330};
    // Frames 50, 70 and 220: a hold of 20 frames, then 150 for the line to go.
    constexpr uint64_t kDown = kPlaying + 2, kUp = kDown + 20, kSettled = kUp + 150;
    Script script;
    script.Tap(kDismissAt, {135, 240});
    script.touches.insert({kDown, {eng::TouchPhase::Down, finger}});
    script.touches.insert({kUp, {eng::TouchPhase::Up, finger}});
    std::vector<Vec3> band;  // world points along the aim, clear of the cannon
    std::vector<eng::Rgba> before, during, after;
    auto sample = [&] {
        std::vector<eng::Rgba> out;
        for (const Vec3& p : band) out.push_back(PixelAtWorld(p));
        return out;
    };
    script.look = [&](eng::World& world, uint64_t frame) {
        CustomLevel* level = Level(world);
        ASSERT_TRUE(level && level->_cannon);
        if (frame == kPlaying) {
            const Vec3 muzzle = level->_cannon->GetTransform().Position();
            // The depth from the screen conversion is dropped next, so the aim lies in the plane
            // of play.
            Vec3 aim = eng::Camera::Main()->ScreenToWorld({finger.x, finger.y, 10}) - muzzle;
            aim.z = 0;
            const Vec3 aimDir = aim.Normalized();
            // The aim turned a quarter left: (0, 1) gives (-1, 0).
            const Vec3 side{-aimDir.y, aimDir.x, 0};
            // At 25 pixels to a unit, a step of 0.04 is one pixel. The points are fixed once, so
            // all three samples read the same places.
            for (float t = 2.0f; t < 6.5f; t += 0.04f)
                for (float w = -0.2f; w <= 0.2f; w += 0.04f) band.push_back(muzzle + aimDir * t + side * w);
            before = sample();
        } else if (frame == kUp - 2) {
            // Frame 68, with the finger still down.
            during = sample();
        } else if (frame == kSettled) {
            after = sample();
        }
    };
    Run(WriteLevel("\"B_4\"", 7.5f), kSettled, script);
    ASSERT_FALSE(before.empty());
    EXPECT_GT(Differing(before, during), 40) << "no aiming line along the aim";
    // Up to one point in a hundred may differ.
    EXPECT_LE(Differing(before, after), int(band.size()) / 100) << "the aiming line stayed after the release";
}

}  // namespace
}  // namespace bt::test
