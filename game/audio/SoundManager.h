// korvo::SoundManager: the game's one audio service. It maps SoundClipIds to clips, plays
// effects on a pool of 32 sources in turn (the 33rd overlapping effect cuts off the oldest),
// plays one looping music track that fades out before it stops or changes, delays sounds on
// request, and keeps the player's sound and vibration settings in the settings store.
//
// Build it with its sound list (usually LoadSoundList(contentDir), SoundContent.h):
//   obj.AddComponent<korvo::SoundManager>(korvo::LoadSoundList(dir));
// or with one still being made (SoundListInBackground(dir)), taken over when the manager
// starts or plays its first sound, whichever comes first.
// The newest manager wins: creating one destroys the object of the one before. Sound failures
// are logged ("ERROR: [SoundManager] ..."), never raised. Depends on eng_audio and the settings
// store; it does not know which audio backend plays.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "game/audio/SoundClipId.h"
#include "game/audio/SoundEventList.h"

namespace korvo {

enum class VolumeState : int32_t { NO_SOUND = 0, ONLY_FX = 1, MUSIC_AND_FX = 2 };

struct SoundClipEntry {
    SoundClipId clipId = SoundClipId::MUSIC;
    eng::ClipPtr clip;
};

struct ScheduledSound {
    float time = 0;  // seconds left
    SoundClipId e = SoundClipId::MUSIC;
    float p1 = 0;
    float p2 = 0;
};

class SoundManager : public eng::Component {
public:
    static constexpr int POOL_SIZE = 32;
    static constexpr const char* SETTINGS_AUDIO = "_audio_settings";
    static constexpr const char* SETTINGS_VIBRATION = "_vibration";
    // The music fade takes this much off per frame (not per second): about 50 frames.
    static constexpr float MUSIC_FADE_STEP = 0.02f;
    static constexpr int VIBRATION_MILLISECONDS = 50;
    static constexpr const char* OBJECT_NAME = "--AUDIO-MANAGER--";

    // A list still being made: called once, it waits for the list if need be.
    using PendingSoundList = std::function<std::vector<SoundClipEntry>()>;

    explicit SoundManager(std::vector<SoundClipEntry> soundList = {});
    explicit SoundManager(PendingSoundList pending);

    // The live manager, or null before one is created and after it is destroyed.
    static SoundManager* instance() { return _instance.Get(); }
    // instance()->play(eventId, pitch, UIsound); does nothing while no manager exists.
    static void Play(SoundClipId eventId, float pitch, bool UIsound);
    // The generator shared by every SoundEventList and playRandom.
    static SoundRandom& rng() { return SoundRandom::Shared(); }

    // An effect at `pitch` on the next pool source; UIsound changes nothing.
    void play(SoundClipId eventId, float pitch, bool UIsound);
    // These set param1 to p and param2 to 0 (p1 and p2 for the last), then play at pitch 1.
    void play(SoundClipId eventId, uint8_t p);
    void play(SoundClipId eventId, int p);
    void play(SoundClipId eventId, unsigned p);
    void play(SoundClipId eventId, float p);
    void play(SoundClipId eventId, float p1, float p2);
    // On the live manager (none: nothing): param1 ← p, then play at pitch 1.
    void playUISound(SoundClipId eventName, float p);
    // Plays after `seconds` of scaled time, with param1/param2 set to p1/p2 then.
    void playInQueue(SoundClipId eventName, float seconds, float p1, float p2);
    // One of the ids, uniformly at random, at pitch 1.
    void playRandom(const std::vector<SoundClipId>& eventIds);
    // Starts the music, or fades out the current track and then starts this one.
    void playLoop(SoundClipId eventId);
    // Starts a fade-out of the music; true when music was playing.
    bool stopLoop();
    // Whether the table has a clip for the id (taking over a pending list first).
    bool hasClip(SoundClipId eventId);
    // The next effect plays on `source` instead of a pool source.
    void setPreSource(eng::AudioSource* source);
    // 50 ms of device vibration when the vibration setting is on.
    void vibrate();
    bool getVibration() const { return _vibration; }
    void setVibration(bool b);
    VolumeState getVolumeState() const { return volume_state; }
    void setVolumeState(VolumeState v, bool saveSettings);
    // arr[round-half-even(clamp(param1 + shift, 0, size − 1))].
    SoundClipId getFromParam1(const std::vector<SoundClipId>& arr, int shift) const;

    void OnCreated() override;
    void OnStarted() override;
    void OnUpdate() override;
    void OnDestroyed() override;

    // State, readable by tests and the debug panel; change it only through the calls above.
    VolumeState volume_state = VolumeState::MUSIC_AND_FX;
    eng::Ref<eng::AudioSource> loop;
    std::array<eng::Ref<eng::AudioSource>, POOL_SIZE> pool;
    int pool_index = 0;
    float fx_volume = 1;
    float music_volume = 1;
    bool music_fading_out = false;
    bool music_play_clip_after_fadeout = false;
    float music_fading_vol = 1;
    eng::ClipPtr music_clip;
    float param1 = 0;
    float param2 = 0;
    std::vector<ScheduledSound> queue;

private:
    // The clip of an id, taking over a pending list first; null when the list has no such id.
    const eng::ClipPtr* FindClip(SoundClipId eventId);
    void PlayEffect(SoundClipId eventId, float pitch);
    void RunQueue();
    void RunMusicFade();

    PendingSoundList _pending;
    std::map<SoundClipId, eng::ClipPtr> _clips;
    bool _vibration = true;
    eng::Ref<eng::AudioSource> _preSource;

    static inline eng::Ref<SoundManager> _instance;
};

}  // namespace korvo
