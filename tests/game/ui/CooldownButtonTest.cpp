/*
 * Checks the cooldown button, the float comparison Approximately and the health bar. Setup takes
 * the game time at which the cooldown ends and its length, and each step then sets the bar's x
 * scale to the time left divided by that length. When the time is up the button is enabled again
 * and onCooldownComplete fires. The tests advance the world in tenths of a second, so expected
 * scales follow from counting steps.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "game/ui/CooldownButton.h"
#include "game/ui/HealthBar.h"

namespace {

using korvo::CooldownButton;

// Builds a canvas holding one cooldown object, with the background, button and cooldown on the
// object itself and the icon and bar as its children. The pointers refer to components living in
// `world` and are valid only as long as it is. `completed` counts completion events over the whole
// test.
struct CooldownButtonTest : ::testing::Test {
    CooldownButtonTest() {
        eng::SceneObject& c = world.CreateObject("Canvas");
        c.AddComponent<eng::Canvas>();
        eng::SceneObject& obj = world.CreateObject("Cooldown", &c.GetTransform());
        bg = &obj.AddComponent<eng::UiImage>();
        button = &obj.AddComponent<eng::Button>();
        icon = &world.CreateObject("Icon", &obj.GetTransform()).AddComponent<eng::UiImage>();
        bar = &world.CreateObject("Bar", &obj.GetTransform()).AddComponent<eng::UiImage>();
        cooldown = &obj.AddComponent<CooldownButton>(bar, icon, bg, button);
        cooldown->onCooldownComplete.Add([this] { ++completed; });
        world.Step(0.1f);
    }
    float BarScale() const { return bar->GetTransform().LocalScale().x; }
    void Seconds(float s) {
        // Adding 0.5 rounds to the nearest step, so a product a hair under a whole number does not
        // lose one: 4.9 s gives 49 steps.
        for (int i = 0; i < int(s * 10 + 0.5f); ++i) world.Step(0.1f);
    }

    eng::World world;
    eng::UiImage *bg, *icon, *bar;
    eng::Button* button;
    CooldownButton* cooldown;
    int completed = 0;
};

TEST_F(CooldownButtonTest, TheBarEmptiesOverTheCooldownAndTheButtonComesBackOnce) {
    cooldown->Setup(float(eng::Time::Now()) + 10, 10);
    world.Step(0.1f);
    // One step has passed: 9.9 s left of 10 is 0.99. The 49 steps below make it 5 s, and 49 more
    // make it 9.9 s, leaving 0.01.
    EXPECT_NEAR(BarScale(), 0.99f, 1e-3);
    EXPECT_FALSE(button->Enabled());
    EXPECT_FALSE(button->Interactable());
    Seconds(4.9f);
    EXPECT_NEAR(BarScale(), 0.5f, 1e-3) << "half full at 5 s of 10";
    EXPECT_FALSE(button->Enabled());
    EXPECT_EQ(completed, 0);
    Seconds(4.9f);
    EXPECT_NEAR(BarScale(), 0.01f, 1e-3);
    EXPECT_FALSE(button->Enabled());
    // Goes to 10.1 s, clearly past the end, so float error in the summed time cannot leave the
    // cooldown a moment short.
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(BarScale(), 0.0f) << "empty once the 10 s are over";
    EXPECT_TRUE(button->Enabled());
    EXPECT_TRUE(button->Interactable());
    // Keeps running after the end, since an event raised on every later frame would show only
    // then.
    Seconds(2);
    EXPECT_EQ(completed, 1);
}

TEST_F(CooldownButtonTest, FrozenTimeHoldsTheCooldown) {
    cooldown->Setup(float(eng::Time::Now()) + 10, 10);
    Seconds(5);
    eng::Time::SetScale(0);
    // These 200 steps would outlast the cooldown if they counted, but game time does not move at
    // scale 0.
    Seconds(20);
    EXPECT_NEAR(BarScale(), 0.5f, 1e-2);
    EXPECT_FALSE(button->Enabled());
}

TEST_F(CooldownButtonTest, SetEnabledWithProgressStopsTheCountdownAndFillsTheBar) {
    cooldown->Setup(float(eng::Time::Now()) + 10, 10);
    Seconds(3);
    // The second argument fills the bar. The countdown is dropped with 7 s left, and the 10 s
    // below run past its old end to show that it does not finish by itself.
    cooldown->SetEnabled(false, true);
    EXPECT_FALSE(cooldown->IsSetup());
    EXPECT_FLOAT_EQ(BarScale(), 1.0f);
    Seconds(10);
    EXPECT_FLOAT_EQ(BarScale(), 1.0f) << "no longer counting";
    // Going from disabled to enabled raises the completion event even without a countdown; the
    // repeated call changes no state and raises nothing.
    cooldown->SetEnabled(true, false);
    EXPECT_EQ(completed, 1);
    cooldown->SetEnabled(true, false);
    EXPECT_EQ(completed, 1) << "once per transition";
}

TEST_F(CooldownButtonTest, AvailabilityShowsAndHidesTheImagesOnly) {
    cooldown->MakeUnavailable();
    EXPECT_FALSE(bg->Enabled());
    EXPECT_FALSE(icon->Enabled());
    EXPECT_FALSE(bar->Enabled());
    // The button component stays enabled, so availability is kept apart from the cooldown's own
    // state.
    EXPECT_TRUE(button->Enabled());
    cooldown->MakeAvailable();
    EXPECT_TRUE(bg->Enabled() && icon->Enabled() && bar->Enabled());
}

TEST_F(CooldownButtonTest, ACooldownOfNoLengthIsOverAtOnce) {
    // The end time is still a second ahead, so it is the zero length that ends the cooldown. Time
    // left over a length of 0 has no finite value to scale the bar by.
    cooldown->Setup(float(eng::Time::Now()) + 1, 0);
    world.Step(0.1f);
    EXPECT_FLOAT_EQ(BarScale(), 0.0f);
    EXPECT_TRUE(button->Enabled());
}

TEST(Approximately, HoldsAtZeroOnlyForTheTiniestMagnitudes) {
    const float tiny = std::numeric_limits<float>::denorm_min();
    EXPECT_TRUE(korvo::Approximately(0, 0));
    // Next to zero the tolerance is eight of the smallest floats, with the bound itself left out:
    // seven pass, eight do not.
    EXPECT_TRUE(korvo::Approximately(7 * tiny, 0));
    EXPECT_FALSE(korvo::Approximately(8 * tiny, 0));
    EXPECT_FALSE(korvo::Approximately(1e-30f, 0));
    // Floats near 1000 lie about 0.00006 apart, so these two are a couple of steps from each
    // other. The tolerance has to grow with the values to accept them.
    EXPECT_TRUE(korvo::Approximately(1000.0f, 1000.0001f));
}

TEST(HealthBar, FillsInProportionAndRefusesANonPositiveMaximum) {
    eng::World world;
    eng::LogCapture log;
    eng::UiImage& img = world.CreateObject("Bar").AddComponent<eng::UiImage>();
    img.SetFill(eng::FillMethod::Horizontal);
    korvo::HealthBar& bar = img.Owner().AddComponent<korvo::HealthBar>(&img);
    bar.UpdateProgressBar(30, 120);
    EXPECT_FLOAT_EQ(img.FillAmount(), 0.25f);
    // 150 / 120 is 1.25, which is held at a full bar.
    bar.UpdateProgressBar(150, 120);
    EXPECT_FLOAT_EQ(img.FillAmount(), 1.0f);
    // A maximum of 0 cannot be divided by, so the bar is emptied and a warning logged. The count
    // of 1 also shows that the overfull call above logs none.
    bar.UpdateProgressBar(30, 0);
    EXPECT_FLOAT_EQ(img.FillAmount(), 0.0f);
    EXPECT_EQ(log.Count(eng::LogLevel::Warning, "HealthBar"), 1);
}

}  // namespace
