// korvo::PopupSettings: the player's settings popup. It offers the sound setting (no sound,
// effects only, music and effects) and the vibration setting (on or off), and saves each
// choice at once through the sound manager, which keeps them in the settings store under
// "_audio_settings" and "_vibration". Without a sound manager it writes the same keys itself,
// so the next manager starts with the player's choice.
//
// OpenSettingsPopup is what the HUD's gear button calls: it makes the popup layer when the
// scene has none and requests the popup at NORMAL priority. A more urgent popup hides it for
// a while instead of closing it; `onClosed` runs when the player closes it.
#pragma once

#include <array>

#include "engine/core/ObjectTemplate.h"
#include "engine/core/World.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiImage.h"
#include "game/audio/SoundManager.h"
#include "game/framework/Callback.h"
#include "game/ui/BasePopup.h"

namespace korvo {

class PopupSettings : public BasePopup {
public:
    static constexpr VolumeState VOLUME_CHOICES[] = {VolumeState::NO_SOUND, VolumeState::ONLY_FX,
                                                     VolumeState::MUSIC_AND_FX};
    static constexpr const char* VOLUME_CAPTIONS[] = {"No sound", "Effects only", "Music and effects"};

    void show(Korvo::Callback onClosed = {});

    // The buttons' targets.
    void chooseVolumeState(VolumeState v);
    void toggleVibration() { setVibration(!_vibration); }
    void setVibration(bool on);
    void close() { hide(); }

    // What the popup shows.
    VolumeState volumeState() const { return _volumeState; }
    bool vibration() const { return _vibration; }

    // The settings as they stand: the sound manager's, or the settings store's without one.
    static VolumeState CurrentVolumeState(eng::World& world);
    static bool CurrentVibration(eng::World& world);

    // Editor-set widgets: one button image per volume choice, the vibration toggle.
    std::array<eng::Ref<eng::UiImage>, 3> volumeButtons;
    eng::Ref<eng::UiImage> vibrationButton;
    eng::Ref<eng::Label> vibrationField;

protected:
    bool OnDisplay(const PopupTask& popupTask) override;

private:
    void Refresh();

    VolumeState _volumeState = VolumeState::MUSIC_AND_FX;
    bool _vibration = true;
};

eng::ObjectTemplate SettingsPopupTemplate();

// Requests the settings popup (making the popup layer if the scene has none); null when it
// could not be made.
PopupSettings* OpenSettingsPopup(eng::World& world, Korvo::Callback onClosed = {});

}  // namespace korvo
