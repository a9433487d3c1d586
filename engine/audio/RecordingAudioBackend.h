// The headless audio backend: plays nothing, records everything. It is the default backend of
// every world, so tests and the bot run the same AudioSource code as players, and read back
// which clips were played, with which volume and pitch, in which frame.
//
// Playing state follows the clip: a voice advances through its clip by the frame's unscaled
// time × its pitch (as a real device would, whatever the time scale), and stops being "playing"
// in the first frame whose Update carries it to the clip's end. Looping voices play until
// stopped. Time starts counting in the frame after Play: a clip started in frame F is playing
// for the rest of F.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace eng {

struct AudioPlayRecord {
    std::string clip;  // the clip's name
    float volume = 0;  // as started
    float pitch = 0;
    bool loop = false;
    uint64_t frame = 0;  // the world's frame count when Play was called
    VoiceId voice = kNoVoice;
};

class RecordingAudioBackend final : public AudioBackend {
public:
    // `clock` (optional, must outlive the backend) stamps each play with its frame at once;
    // without it a play carries the frame of the last Update.
    explicit RecordingAudioBackend(const FrameClock* clock = nullptr) : _clock(clock) {}

    VoiceId CreateVoice() override;
    void DestroyVoice(VoiceId voice) override;
    void Play(VoiceId voice, const ClipPtr& clip, const VoiceParams& params) override;
    void SetParams(VoiceId voice, const VoiceParams& params) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void Update(const FrameClock& clock) override;

    // Every Play, in call order.
    const std::vector<AudioPlayRecord>& Plays() const { return _plays; }
    void ClearPlays() { _plays.clear(); }
    // Plays of the clip named `clip`.
    int CountPlays(std::string_view clip) const;
    // The voice's current parameters (after SetParams), or defaults for an unknown voice.
    VoiceParams Params(VoiceId voice) const;
    // Name of the clip the voice plays or last played; empty if none.
    std::string ClipName(VoiceId voice) const;
    int VoiceCount() const { return int(_voices.size()); }
    int PlayingCount() const;
    int StopCount() const { return _stops; }

private:
    struct Voice {
        ClipPtr clip;
        VoiceParams params;
        double position = 0;  // seconds into the clip at pitch 1
        bool playing = false;
    };

    std::unordered_map<VoiceId, Voice> _voices;
    std::vector<AudioPlayRecord> _plays;
    const FrameClock* _clock;
    VoiceId _nextId = 1;
    uint64_t _frame = 0;
    int _stops = 0;
};

}  // namespace eng
