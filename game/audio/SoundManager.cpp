// SoundManager: start-up, settings and effects. The music and the per-frame work are in
// SoundManagerMusic.cpp.
#include "game/audio/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "game/audio/Vibration.h"

namespace korvo {

namespace {
// Turns requests for sound ids into clips playing on audio sources. The sound list arrives as a
// callable that runs at the first lookup and fills the table that effects and music read.
// OnCreated makes the looping source and the pool, then applies the stored settings, so it must
// run before a pool source exists to play on. The play overloads record their parameters and meet
// in PlayEffect, which picks the source and scales it by the volume state.
const char* const kPrefix = "ERROR: [SoundManager] ";

// Fills "{0}" in a fixed message with the id's name.
std::string WithId(std::string message, SoundClipId id) {
    if (size_t at = message.find("{0}"); at != std::string::npos) message.replace(at, 3, SoundClipIdName(id));
    return message;
}
}  // namespace

// A ready list is wrapped as a pending one, so both constructors lead to the same takeover in
// FindClip. The lambda is mutable because it moves its list out, which works for one call only.
SoundManager::SoundManager(std::vector<SoundClipEntry> soundList)
    : _pending([list = std::move(soundList)]() mutable { return std::move(list); }) {}

SoundManager::SoundManager(PendingSoundList pending) : _pending(std::move(pending)) {}

const eng::ClipPtr* SoundManager::FindClip(SoundClipId eventId) {
    // The exchange empties _pending before the call runs, so the list is taken once, even if
    // making it throws.
    if (_pending) {
        // A later entry with the same id replaces an earlier one.
        for (const SoundClipEntry& e : std::exchange(_pending, nullptr)()) _clips[e.clipId] = e.clip;
    }
    auto it = _clips.find(eventId);
    // An id that is listed with a null clip still gives a non-null pointer, so a caller that needs
    // a real clip tests both levels, as hasClip does.
    return it == _clips.end() ? nullptr : &it->second;
}

bool SoundManager::hasClip(SoundClipId eventId) {
    const eng::ClipPtr* clip = FindClip(eventId);
    return clip && *clip;
}

void SoundManager::OnCreated() {
    // The newest manager wins; the old one's object goes at the end of the frame.
    if (SoundManager* old = _instance.Get(); old && old != this) {
        // When both managers sit on the same object, only the old component may go: destroying the
        // object would take this manager with it.
        if (&old->Owner() == &Owner())
            eng::Destroy(*old);
        else
            eng::Destroy(old->Owner());
        _instance.Reset();
    }
    _instance.Reset(this);
    Owner().SurviveSceneLoads();

    loop = &Owner().AddComponent<eng::AudioSource>();
    loop->SetLoop(true);
    for (auto& source : pool) source = &Owner().AddComponent<eng::AudioSource>();

    eng::SettingsStore& settings = GetWorld().System<eng::SettingsStore>();
    _vibration = settings.GetInt(SETTINGS_VIBRATION, 1) != 0;
    int stored = settings.GetInt(SETTINGS_AUDIO, 2);
    VolumeState state = volume_state;
    // A stored number outside 0 to 2 leaves the current state in place: 7 keeps MUSIC_AND_FX on a
    // fresh manager. The call below comes after the sources are made so that its volumes reach
    // them, and it passes false because the value was just read from the store.
    if (stored >= 0 && stored <= 2) state = VolumeState(stored);
    setVolumeState(state, false);

    Owner().SetName(OBJECT_NAME);
}

// The first frame after creation: a list made in the background has had that long.
void SoundManager::OnStarted() {
    // The id does not matter and the result is dropped; the lookup is made to take over a pending
    // list now, so that a later effect does not have to wait for it.
    FindClip(SoundClipId::MUSIC);
}

void SoundManager::OnDestroyed() {
    // A replaced manager may be destroyed after the new one has registered, so it clears the
    // instance only if that is still itself.
    if (_instance.Get() == this) _instance.Reset();
}

void SoundManager::setVolumeState(VolumeState v, bool saveSettings) {
    // A cast can put any number into the enum, so the value is checked before a field or the store
    // changes.
    if (v != VolumeState::NO_SOUND && v != VolumeState::ONLY_FX && v != VolumeState::MUSIC_AND_FX) {
        eng::Log::Error(std::string(kPrefix) + "unknown volume state " + std::to_string(int(v)) + "; kept " +
                        std::to_string(int(volume_state)));
        return;
    }
    fx_volume = v == VolumeState::NO_SOUND ? 0.0f : 1.0f;
    music_volume = v == VolumeState::MUSIC_AND_FX ? 1.0f : 0.0f;
    volume_state = v;
    if (saveSettings) GetWorld().System<eng::SettingsStore>().SetInt(SETTINGS_AUDIO, int(v));
    // Music at volume 0 is not stopped, so it runs on silently and is heard again mid-track when
    // the state allows it.
    if (loop) loop->SetVolume(music_volume);
    for (auto& source : pool)
        if (source) source->SetVolume(fx_volume);
}

void SoundManager::setVibration(bool b) {
    _vibration = b;
    GetWorld().System<eng::SettingsStore>().SetInt(SETTINGS_VIBRATION, b ? 1 : 0);
}

void SoundManager::vibrate() {
    if (_vibration) Vibration::Vibrate(VIBRATION_MILLISECONDS);
}

void SoundManager::Play(SoundClipId eventId, float pitch, bool UIsound) {
    if (SoundManager* m = instance()) m->play(eventId, pitch, UIsound);
}

void SoundManager::play(SoundClipId eventId, float pitch, bool /*UIsound*/) {
    PlayEffect(eventId, pitch);
}

// The third argument has to be a float: with false, the call would choose the overload that takes
// the second argument as pitch.
void SoundManager::play(SoundClipId eventId, uint8_t p) {
    play(eventId, float(p), 0.0f);
}
void SoundManager::play(SoundClipId eventId, int p) {
    play(eventId, float(p), 0.0f);
}
void SoundManager::play(SoundClipId eventId, unsigned p) {
    play(eventId, float(p), 0.0f);
}
void SoundManager::play(SoundClipId eventId, float p) {
    play(eventId, p, 0.0f);
}

// Both parameters stay set after the call until another one overwrites them; getFromParam1 reads
// param1.
void SoundManager::play(SoundClipId eventId, float p1, float p2) {
    param1 = p1;
    param2 = p2;
    PlayEffect(eventId, 1.0f);
}

void SoundManager::playUISound(SoundClipId eventName, float p) {
    SoundManager* m = instance();
    if (!m) return;
    // Only param1 changes here; param2 keeps its last value.
    m->param1 = p;
    m->play(eventName, 1.0f, true);
}

void SoundManager::PlayEffect(SoundClipId eventId, float pitch) {
    try {
        eng::AudioSource* source = nullptr;
        // The lookup is inside the try because it may run the pending list, whose exceptions would
        // otherwise reach the caller.
        const eng::ClipPtr* clip = FindClip(eventId);
        if (!clip) {
            eng::Log::Error("Unable to play sound " + SoundClipIdName(eventId));
        } else {
            // A pre-set source serves one effect and is then forgotten. An id without an entry
            // does not get this far, so the source stays set for the next effect.
            if (eng::AudioSource* pre = _preSource.Get()) {
                source = pre;
                _preSource.Reset();
            } else {
                // The index steps before it is used, so the first effect takes source 1, and 31 is
                // followed by 0.
                pool_index = (pool_index + 1) % POOL_SIZE;
                source = pool[size_t(pool_index)].Get();
            }
            if (source) {
                source->SetClip(*clip);
                source->SetPitch(1);
                source->SetVolume(1);
            }
        }
        if (!source) {
            eng::Log::Error(WithId(std::string(kPrefix) + "clip is NULL for id {0}", eventId));
            return;
        }
        // The volume was just reset to 1, so this gives exactly fx_volume; without the reset, the
        // factor would build on whatever the source had before. At 0 the effect still plays,
        // unheard.
        source->SetVolume(source->Volume() * fx_volume);
        source->SetPitch(pitch);
        source->Play();
    } catch (const std::exception& e) {
        eng::Log::Error(std::string(kPrefix) + "exception while playing " + SoundClipIdName(eventId) + ": " +
                        e.what());
    } catch (...) {
        eng::Log::Error(std::string(kPrefix) + "exception while playing " + SoundClipIdName(eventId));
    }
}

void SoundManager::playInQueue(SoundClipId eventName, float seconds, float p1, float p2) {
    // The entry carries its own parameters, so calls made during the delay cannot alter them. Zero
    // or negative seconds play at the next RunQueue, not at once.
    queue.push_back({seconds, eventName, p1, p2});
}

void SoundManager::playRandom(const std::vector<SoundClipId>& eventIds) {
    // Index(0) gives 0, which would read past the end of an empty vector.
    if (eventIds.empty()) {
        eng::Log::Error(std::string(kPrefix) + "playRandom was given no ids; nothing plays");
        return;
    }
    play(eventIds[size_t(rng().Index(int(eventIds.size())))], 1.0f, false);
}

void SoundManager::setPreSource(eng::AudioSource* source) {
    // There is one slot: a second call before an effect plays replaces the first source.
    _preSource.Reset(source);
}

SoundClipId SoundManager::getFromParam1(const std::vector<SoundClipId>& arr, int shift) const {
    // With no ids, size() - 1 below would wrap round to a huge upper bound.
    if (arr.empty()) {
        eng::Log::Error(std::string(kPrefix) + "getFromParam1 was given no ids; MUSIC instead");
        return SoundClipId::MUSIC;
    }
    // A NaN parameter counts as 0 rather than indexing with garbage.
    double x = (std::isnan(param1) ? 0.0 : double(param1)) + shift;
    // Clamping before rounding keeps the index in range. With three ids, param1 2.5 and shift -1
    // give 1.5, which rounds to 2; param1 9 is held at 2.
    x = std::clamp(x, 0.0, double(arr.size() - 1));
    // nearbyint rounds ties to even in the default rounding mode.
    return arr[size_t(std::nearbyint(x))];
}

}  // namespace korvo
