// What an audio backend must provide. The engine plays sound only through this interface;
// the recording backend (headless, the default) and the OpenAL backend (desktop, web)
// implement it, and a new platform is added by implementing these seven calls.
//
//   CreateVoice   a voice that can play one clip at a time; kNoVoice when none is left
//   DestroyVoice  stops it and frees it; the id is not reused while the backend lives
//   Play          starts `clip` from its beginning with volume, pitch and loop (restarts if busy)
//   SetParams     changes volume, pitch and loop of a voice while it plays (fades, pitch bends)
//   Stop          silences it at once; a stopped voice can play again
//   IsPlaying     true from Play until the clip has ended (never, while looping) or Stop
//   Update        once per frame, before the game's updates (stream refills, end detection)
//
// Rules for every backend: calls with an unknown voice id or a null clip are ignored; nothing
// throws; a clip is kept alive (shared_ptr) while a voice plays it; volume is 0..1 and pitch a
// positive multiplier of the playback rate (callers clamp both). Playback runs on real time, not
// on the game's scaled time: pausing the game by the time scale does not pause sounds.
#pragma once

#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/core/Time.h"

namespace eng {

using VoiceId = uint32_t;
inline constexpr VoiceId kNoVoice = 0;

struct VoiceParams {
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual VoiceId CreateVoice() = 0;
    virtual void DestroyVoice(VoiceId voice) = 0;
    virtual void Play(VoiceId voice, const ClipPtr& clip, const VoiceParams& params) = 0;
    virtual void SetParams(VoiceId voice, const VoiceParams& params) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;
    virtual void Update(const FrameClock& clock) = 0;
};

}  // namespace eng
