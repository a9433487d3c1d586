// AudioSource: clip playback through the world's AudioSystem.
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace eng {

// The backend that made our voice, or null if the voice is gone with an older backend.
AudioBackend* AudioSource::LiveBackend() const {
    // Without a voice there is nothing to look up, so the world is not asked for its AudioSystem.
    if (_voice == kNoVoice) return nullptr;
    AudioSystem* sys = GetWorld().FindSystem<AudioSystem>();
    // A voice id means something only to the backend that made it. The recording backend numbers
    // its voices from 1 again, so an old id could name another source's voice; comparing
    // generations prevents that.
    return sys && sys->Generation() == _generation ? &sys->Backend() : nullptr;
}

// Without a live voice the change just stays in _params, and the next Play hands it over.
void AudioSource::PushParams() {
    if (AudioBackend* b = LiveBackend()) b->SetParams(_voice, _params);
}

void AudioSource::SetClip(ClipPtr clip) {
    // Setting the clip it already has returns before Stop, so playback goes on undisturbed.
    if (clip == _clip) return;
    Stop();
    _clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    // NaN is tested first because clamp's comparisons would let it through; 1.5 becomes 1 and -0.2
    // becomes 0.
    _params.volume = std::isnan(volume) ? 1.0f : std::clamp(volume, 0.0f, 1.0f);
    PushParams();
}

void AudioSource::SetPitch(float pitch) {
    _params.pitch = std::isnan(pitch) ? 1.0f : std::clamp(pitch, kMinPitch, kMaxPitch);
    PushParams();
}

void AudioSource::SetLoop(bool loop) {
    _params.loop = loop;
    PushParams();
}

void AudioSource::Play() {
    if (!_clip) {
        Log::Warning("AudioSource: play without a clip on \"" + Owner().Name() + "\"; nothing plays");
        return;
    }
    if (!ActiveAndEnabled()) {
        Log::Warning("AudioSource: play on a disabled or inactive source on \"" + Owner().Name() +
                     "\"; nothing plays");
        return;
    }
    AudioSystem& sys = GetWorld().System<AudioSystem>();
    // One voice serves play after play; a new one is made only the first time or after a backend
    // change.
    if (_voice == kNoVoice || _generation != sys.Generation()) {
        _voice = sys.Backend().CreateVoice();
        _generation = sys.Generation();
        if (_voice == kNoVoice) {
            Log::Warning("AudioSource: the audio backend has no voice left; \"" + _clip->Name() +
                         "\" is not played");
            return;
        }
    }
    sys.Backend().Play(_voice, _clip, _params);
}

void AudioSource::Stop() {
    if (AudioBackend* b = LiveBackend()) b->Stop(_voice);
}

bool AudioSource::IsPlaying() const {
    AudioBackend* b = LiveBackend();
    return b && b->IsPlaying(_voice);
}

// The voice is kept, so a Play after re-enabling reuses it.
void AudioSource::OnDisabled() {
    Stop();
}

void AudioSource::OnDestroyed() {
    if (AudioBackend* b = LiveBackend()) b->DestroyVoice(_voice);
    _voice = kNoVoice;
}

}  // namespace eng
