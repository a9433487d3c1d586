/*
 * Follows a settings choice from a tap on the popup to the sound manager, into the settings store
 * and back to what the popup displays. The popup is worked through simulated touches, so a tap
 * needs frames afterwards for its click to arrive and for the touch guard to run out. Without a
 * sound manager the choice goes straight to the store, where a manager started later finds it. The
 * last case puts the popup in the shared queue with a more urgent one.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/settings/SettingsStore.h"
#include "game/audio/SoundManager.h"
#include "game/ui/PopupTemplates.h"
#include "game/ui/SettingsPopup.h"
#include "tests/game/ui/PopupTestKit.h"

namespace popuptest {
namespace {

using korvo::PopupSettings;
using korvo::VolumeState;

class SettingsPopupTest : public PopupWorld {
protected:
    eng::SettingsStore& Store() { return world.System<eng::SettingsStore>(); }
    // Finds a control by its object name under "Panel", so the names used in the tests must match
    // those the popup builds.
    static eng::SceneObject& Part(PopupSettings& p, const std::string& name) {
        return p.GetTransform().Find("Panel")->Find(name)->Owner();
    }
    // Works without a host made beforehand: opening the popup provides a layer when the test has
    // not created one.
    PopupSettings& OpenAndSettle(Korvo::Callback onClosed = {}) {
        PopupSettings* p = korvo::OpenSettingsPopup(world, std::move(onClosed));
        EXPECT_NE(p, nullptr);
        EXPECT_TRUE(SettleShown(*p));
        Steps(15);  // past the touch guard of the game's start
        return *p;
    }
    // The button's click comes at the end of its release animation, and a tap too soon after
    // another is ignored. The frames after the tap cover both.
    void TapAndSettle(eng::SceneObject& obj) {
        Tap(obj);
        Steps(15);
    }
};

TEST_F(SettingsPopupTest, TheSoundAndVibrationChoicesChangeTheSoundManagerAndAreSaved) {
    // Created before the popup opens, so the popup shows the manager's state and sends its changes
    // there.
    korvo::SoundManager& sm = world.CreateObject("sound").AddComponent<korvo::SoundManager>();
    bool closed = false;
    PopupSettings& p = OpenAndSettle([&] { closed = true; });
    EXPECT_EQ(p.volumeState(), VolumeState::MUSIC_AND_FX);
    EXPECT_TRUE(p.vibration());
    EXPECT_EQ(p.vibrationField->Text(), "On");

    struct Case {
        const char* button;
        VolumeState state;
        int stored;
    };
    // The popup opens on "Music and effects", so that choice comes last; this way each of the
    // three taps is a real change.
    for (const Case& c :
         {Case{"Effects only", VolumeState::ONLY_FX, 1}, Case{"No sound", VolumeState::NO_SOUND, 0},
          Case{"Music and effects", VolumeState::MUSIC_AND_FX, 2}}) {
        SCOPED_TRACE(c.button);
        TapAndSettle(Part(p, c.button));
        EXPECT_EQ(sm.getVolumeState(), c.state);
        // The fallback of -1 is no stored state, so a missing key cannot pass for "No sound",
        // which is stored as 0.
        EXPECT_EQ(Store().GetInt(korvo::SoundManager::SETTINGS_AUDIO, -1), c.stored);
        EXPECT_EQ(p.volumeState(), c.state);
        // `VOLUME_CHOICES` and `volumeButtons` run in the same order. Comparing the colour test
        // with `chosen` also catches a highlight left on a button that is no longer selected.
        for (size_t i = 0; i < 3; ++i) {
            const bool chosen = PopupSettings::VOLUME_CHOICES[i] == c.state;
            EXPECT_EQ(p.volumeButtons[i]->Color() == korvo::PopupLook::ACCENT, chosen)
                << "only the chosen one is highlighted";
            // The caption is the first child of the button's object.
            const auto* caption =
                p.volumeButtons[i]->Owner().GetTransform().Children()[0]->Owner().GetComponent<eng::Label>();
            ASSERT_NE(caption, nullptr);
            EXPECT_EQ(caption->Color(), chosen ? korvo::PopupLook::TEXT_ON_ACCENT : korvo::PopupLook::TEXT)
                << "its caption stays readable";
        }
    }

    TapAndSettle(Part(p, "VibrationToggle"));
    EXPECT_FALSE(sm.getVibration());
    EXPECT_EQ(Store().GetInt(korvo::SoundManager::SETTINGS_VIBRATION, -1), 0);
    EXPECT_EQ(p.vibrationField->Text(), "Off");
    TapAndSettle(Part(p, "VibrationToggle"));
    EXPECT_TRUE(sm.getVibration());
    EXPECT_EQ(Store().GetInt(korvo::SoundManager::SETTINGS_VIBRATION, -1), 1);

    EXPECT_FALSE(closed);
    Tap(Part(p, "Close"));
    // The callback belongs to the end of the slide, so it is checked after the popup has settled.
    ASSERT_TRUE(SettleHidden(p));
    EXPECT_TRUE(closed);
}

TEST_F(SettingsPopupTest, TheChoicesSurviveARestart) {
    const auto file = std::filesystem::path(::testing::TempDir()) / "settings_popup_test.json";
    // A file left by an earlier run would bring its own choices into this one.
    std::filesystem::remove(file);
    {
        // Opened before the manager is created, because the manager takes its saved choices from
        // the store when it starts.
        Store().Open(file);
        eng::SceneObject& sound = world.CreateObject("sound");
        sound.AddComponent<korvo::SoundManager>();
        PopupSettings& p = OpenAndSettle();
        TapAndSettle(Part(p, "Effects only"));
        TapAndSettle(Part(p, "VibrationToggle"));
        world.DestroyImmediate(sound);
    }
    // A new run: a fresh world reading the same file.
    korvo::Popups::ResetStatics();
    // The first run's popup was never closed, so its request would still head the queue if the
    // popup statics had not been reset just before.
    eng::World next;
    next.System<eng::SettingsStore>().Open(file);
    korvo::SoundManager& sm = next.CreateObject("sound").AddComponent<korvo::SoundManager>();
    EXPECT_EQ(sm.getVolumeState(), VolumeState::ONLY_FX);
    EXPECT_FALSE(sm.getVibration());
    PopupSettings* p = korvo::OpenSettingsPopup(next);
    ASSERT_NE(p, nullptr);
    // Read without a step, so the popup has to take over the manager's state while it opens.
    EXPECT_EQ(p->volumeState(), VolumeState::ONLY_FX);
    EXPECT_EQ(p->vibrationField->Text(), "Off");
    std::filesystem::remove(file);
}

TEST_F(SettingsPopupTest, WithoutASoundManagerTheChoicesGoToTheSettingsStore) {
    // The known states are stored as 0, 1 and 2, so 7 stands for a value the popup cannot match.
    Store().SetInt(korvo::SoundManager::SETTINGS_AUDIO, 7);
    PopupSettings& p = OpenAndSettle();
    EXPECT_EQ(p.volumeState(), VolumeState::MUSIC_AND_FX) << "an unknown stored value reads as the default";
    TapAndSettle(Part(p, "No sound"));
    TapAndSettle(Part(p, "VibrationToggle"));
    EXPECT_EQ(Store().GetInt(korvo::SoundManager::SETTINGS_AUDIO, -1), 0);
    EXPECT_EQ(Store().GetInt(korvo::SoundManager::SETTINGS_VIBRATION, -1), 0);
    // One warning for each of the two taps; both choices are still stored.
    EXPECT_EQ(log.Count(eng::LogLevel::Warning, "no sound manager"), 2);
    // The manager that starts next picks them up.
    korvo::SoundManager& sm = world.CreateObject("sound").AddComponent<korvo::SoundManager>();
    EXPECT_EQ(sm.getVolumeState(), VolumeState::NO_SOUND);
    EXPECT_FALSE(sm.getVibration());
}

TEST_F(SettingsPopupTest, OpeningUsesTheSceneLayerAndAMoreUrgentPopupOnlyHidesIt) {
    korvo::Popups& layer = korvo::CreatePopupLayer(world);
    // The layer was not built with this test's popup class, so its template is registered here for
    // the urgent request to find.
    korvo::Popups::AddTemplate(korvo::PopupTemplate::Of<PopupA>(Template<PopupA>(0.1f)));
    PopupSettings& p = OpenAndSettle();
    // Sharing a parent with the existing layer shows that opening used that layer.
    EXPECT_EQ(p.GetTransform().Parent(), layer.GetTransform().Parent());
    PopupA* urgent = Request<PopupA>(korvo::PopupPriority::HIGH, false, "urgent");
    ASSERT_TRUE(SettleHidden(p));
    urgent->hide();
    ASSERT_TRUE(SettleHidden(*urgent));
    EXPECT_TRUE(p.IsVisible()) << "back after the urgent one";
}

}  // namespace
}  // namespace popuptest
