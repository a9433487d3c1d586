// The headless recording backend.
#include "engine/audio/RecordingAudioBackend.h"

#include <algorithm>
#include <cmath>

namespace eng {

VoiceId RecordingAudioBackend::CreateVoice() {
    // Ids count up and are not reused after DestroyVoice, so a destroyed voice's id is simply not
    // found by the other calls.
    VoiceId id = _nextId++;
    _voices.emplace(id, Voice{});
    return id;
}

void RecordingAudioBackend::DestroyVoice(VoiceId voice) {
    _voices.erase(voice);
}

void RecordingAudioBackend::Play(VoiceId voice, const ClipPtr& clip, const VoiceParams& params) {
    auto it = _voices.find(voice);
    // An unknown voice or a null clip leaves no play record either.
    if (it == _voices.end() || !clip) return;
    Voice& v = it->second;
    v.clip = clip;
    v.params = params;
    v.position = 0;
    v.playing = true;
    // The record keeps the values as started; a later SetParams changes only the voice.
    _plays.push_back({clip->Name(), params.volume, params.pitch, params.loop,
                      _clock ? _clock->frameCount : _frame, voice});
}

void RecordingAudioBackend::SetParams(VoiceId voice, const VoiceParams& params) {
    auto it = _voices.find(voice);
    if (it != _voices.end()) it->second.params = params;
}

void RecordingAudioBackend::Stop(VoiceId voice) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    // Only a stop that ends a playing voice counts, so stopping twice adds one.
    if (it->second.playing) ++_stops;
    it->second.playing = false;
}

bool RecordingAudioBackend::IsPlaying(VoiceId voice) const {
    auto it = _voices.find(voice);
    return it != _voices.end() && it->second.playing;
}

void RecordingAudioBackend::Update(const FrameClock& clock) {
    _frame = clock.frameCount;
    for (auto& [id, v] : _voices) {
        if (!v.playing || !v.clip) continue;
        // At pitch 2 a frame of 0.5 s advances the voice by 1 s. A negative pitch counts as 0 and
        // holds the position still.
        v.position += double(clock.unscaledDeltaTime) * double(std::max(v.params.pitch, 0.0f));
        double length = v.clip->Duration();
        if (v.position < length) continue;
        // The remainder keeps the overshoot: with a 2 s clip, position 2.5 wraps to 0.5. A looping
        // clip of zero length stops instead, as fmod by 0 would give NaN.
        if (v.params.loop && length > 0)
            v.position = std::fmod(v.position, length);
        else
            v.playing = false;
    }
}

int RecordingAudioBackend::CountPlays(std::string_view clip) const {
    // Counts what was recorded since the last ClearPlays.
    return int(std::count_if(_plays.begin(), _plays.end(),
                             [&](const AudioPlayRecord& r) { return r.clip == clip; }));
}

VoiceParams RecordingAudioBackend::Params(VoiceId voice) const {
    auto it = _voices.find(voice);
    return it == _voices.end() ? VoiceParams{} : it->second.params;
}

std::string RecordingAudioBackend::ClipName(VoiceId voice) const {
    auto it = _voices.find(voice);
    // Stop leaves the clip in the voice, so the name can still be read afterwards.
    return it == _voices.end() || !it->second.clip ? std::string() : it->second.clip->Name();
}

int RecordingAudioBackend::PlayingCount() const {
    return int(
        std::count_if(_voices.begin(), _voices.end(), [](const auto& kv) { return kv.second.playing; }));
}

}  // namespace eng
