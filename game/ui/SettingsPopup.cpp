// The settings popup: its template, what it shows and how it saves the player's choices.
#include "game/ui/SettingsPopup.h"

#include "engine/core/Log.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/UiRect.h"
#include "game/ui/PopupTemplates.h"
#include "game/ui/Popups.h"

namespace korvo {

namespace {

// Builds the settings panel in code, displays the two current settings and writes each choice
// through at once. OpenSettingsPopup first sees to a Popups and a template, then makes the
// request; OnDisplay loads both settings into _volumeState and _vibration. A button press updates
// its member, then the sound manager or, without one, the store, and ends in Refresh, which paints
// from the members alone. Reading and writing use the same two keys, so a choice stored without a
// manager is found again.
eng::SettingsStore& Store(eng::World& world) {
    return world.System<eng::SettingsStore>();
}

}  // namespace

VolumeState PopupSettings::CurrentVolumeState(eng::World& world) {
    if (SoundManager* sm = SoundManager::instance()) return sm->getVolumeState();
    // Read as the sound manager reads it at start: anything but 0, 1, 2 is the default.
    const int stored = Store(world).GetInt(SoundManager::SETTINGS_AUDIO, 2);
    return stored >= 0 && stored <= 2 ? VolumeState(stored) : VolumeState::MUSIC_AND_FX;
}

// Without a manager, a missing entry reads as 1 and any nonzero value counts as on.
bool PopupSettings::CurrentVibration(eng::World& world) {
    if (SoundManager* sm = SoundManager::instance()) return sm->getVibration();
    return Store(world).GetInt(SoundManager::SETTINGS_VIBRATION, 1) != 0;
}

void PopupSettings::show(Korvo::Callback onClosed) {
    // The callback travels with the request, not in a member of the popup, so a second request
    // cannot overwrite it.
    auto payload = std::make_shared<BasePayload>();
    payload->OnComplete = std::move(onClosed);
    // Not auto-dismissed: a more urgent popup hides it, and it comes back afterwards.
    AddToQueue(PopupPriority::NORMAL, false, std::move(payload));
}

// Both members are read afresh because one popup object is reused and the settings may have
// changed since its last display.
bool PopupSettings::OnDisplay(const PopupTask&) {
    _volumeState = CurrentVolumeState(GetWorld());
    _vibration = CurrentVibration(GetWorld());
    Refresh();
    return true;
}

void PopupSettings::chooseVolumeState(VolumeState v) {
    _volumeState = v;
    if (SoundManager* sm = SoundManager::instance()) {
        sm->setVolumeState(v, true);
    } else {
        eng::Log::Warning("PopupSettings: no sound manager; the sound setting goes to the settings store");
        Store(GetWorld()).SetInt(SoundManager::SETTINGS_AUDIO, int(v));
    }
    Refresh();
}

void PopupSettings::setVibration(bool on) {
    _vibration = on;
    if (SoundManager* sm = SoundManager::instance()) {
        sm->setVibration(on);
    } else {
        eng::Log::Warning(
            "PopupSettings: no sound manager; the vibration setting goes to the settings store");
        Store(GetWorld()).SetInt(SoundManager::SETTINGS_VIBRATION, on ? 1 : 0);
    }
    Refresh();
}

// Slot i of volumeButtons must hold the button for VOLUME_CHOICES[i], or the wrong choice is
// highlighted. Empty widget references are skipped.
void PopupSettings::Refresh() {
    for (size_t i = 0; i < volumeButtons.size(); ++i)
        if (eng::UiImage* img = volumeButtons[i].Get())
            PaintPopupButton(*img, VOLUME_CHOICES[i] == _volumeState);
    if (eng::UiImage* img = vibrationButton.Get()) PaintPopupButton(*img, _vibration);
    if (eng::Label* l = vibrationField.Get()) l->SetText(_vibration ? "On" : "Off");
}

eng::ObjectTemplate SettingsPopupTemplate() {
    return {"PopupSettings", [](eng::SceneObject& root) {
                eng::SceneObject& panel = BuildPopupFrame(root, {960, 900});
                auto& popup = root.AddComponent<PopupSettings>();
                PopupSettings* p = &popup;
                AddPopupLabel(panel, "Title", "Settings", 64, 50, {860, 90}, eng::FontStyle::Bold);
                AddPopupLabel(panel, "Sound", "Sound", 44, 190, {860, 60});
                for (size_t i = 0; i < 3; ++i) {
                    // Gives x = -300, 0 and 300; at 280 wide the buttons stand 20 apart and end 40
                    // short of the 960-wide panel's edges.
                    const float x = (float(i) - 1) * 300;
                    UIButton& b = AddPopupButton(panel, PopupSettings::VOLUME_CAPTIONS[i],
                                                 PopupSettings::VOLUME_CAPTIONS[i], {x, 560}, {280, 130});
                    // The choice is copied into the handler, so each button keeps its own after
                    // the loop moves on.
                    b.onClick.Add([p, v = PopupSettings::VOLUME_CHOICES[i]] { p->chooseVolumeState(v); }, p);
                    popup.volumeButtons[i] = b.Owner().GetComponent<eng::UiImage>();
                }
                AddPopupLabel(panel, "Vibration", "Vibration", 44, 470, {860, 60});
                eng::Label* toggleCaption = nullptr;
                UIButton& toggle = AddPopupButton(panel, "VibrationToggle", "On", {0, 300}, {280, 120},
                                                  PopupLook::ACCENT, &toggleCaption);
                toggle.onClick.Add([p] { p->toggleVibration(); }, p);
                popup.vibrationButton = toggle.Owner().GetComponent<eng::UiImage>();
                popup.vibrationField = toggleCaption;
                UIButton& close = AddPopupButton(panel, "Close", "Close", {0, 110}, {420, 130});
                close.onClick.Add([p] { p->close(); }, p);
            }};
}

PopupSettings* OpenSettingsPopup(eng::World& world, Korvo::Callback onClosed) {
    // The layer has to come first: Popups::Get returns null when the scene has no Popups.
    if (!world.FindComponent<Popups>()) CreatePopupLayer(world);
    // Repeated calls are harmless, since AddTemplate ignores a class that already has a template.
    Popups::AddTemplate(PopupTemplate::Of<PopupSettings>(SettingsPopupTemplate()));
    PopupSettings* popup = Popups::Get<PopupSettings>();
    // When no popup could be made, onClosed is dropped without being run.
    if (popup) popup->show(std::move(onClosed));
    return popup;
}

}  // namespace korvo
