// AudioSource: a component that plays one clip at a time through the world's audio backend,
// with a volume (0..1), a pitch (a playback-rate multiplier) and a loop flag. An object may carry
// any number of them. Volume, pitch and loop changes reach a clip that is already playing.
//
// A source stops when its object becomes inactive or it is disabled, and frees its voice when
// destroyed. Out-of-range values are clamped (volume to 0..1, pitch to 1/64..16; a NaN becomes
// the default); playing without a clip logs a warning and does nothing.
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

namespace eng {

class AudioSource : public Component {
public:
    static constexpr float kMinPitch = 1.0f / 64.0f;
    static constexpr float kMaxPitch = 16.0f;

    AudioSource() = default;
    explicit AudioSource(ClipPtr clip) : _clip(std::move(clip)) {}

    // Changing the clip stops what was playing.
    void SetClip(ClipPtr clip);
    const ClipPtr& Clip() const { return _clip; }
    void SetVolume(float volume);
    float Volume() const { return _params.volume; }
    void SetPitch(float pitch);
    float Pitch() const { return _params.pitch; }
    void SetLoop(bool loop);
    bool Loop() const { return _params.loop; }

    // Starts the clip from its beginning, cutting off what this source was playing.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // The backend voice, kNoVoice before the first play (for backends' and tests' inspection).
    VoiceId Voice() const { return _voice; }

    void OnDisabled() override;
    void OnDestroyed() override;

private:
    AudioBackend* LiveBackend() const;
    void PushParams();

    ClipPtr _clip;
    VoiceParams _params;
    VoiceId _voice = kNoVoice;
    uint32_t _generation = 0;  // of the backend that made _voice
};

}  // namespace eng
