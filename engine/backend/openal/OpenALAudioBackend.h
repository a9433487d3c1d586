// The OpenAL audio backend (desktop through OpenAL Soft; the web build's OpenAL as well).
// One device and one context per backend, one OpenAL buffer per clip (made on its first play,
// kept while the clip lives), one OpenAL source per voice. Sources are listener-relative at the
// origin: the game's sound is not positional.
//
// Without a device (no sound card, no driver, a device name that does not exist, a context that
// cannot be made) the backend logs one line and goes on silently: it then keeps time like the
// headless recording backend, so a game that waits for a sound to end is not stuck and nothing
// else changes. It never throws and never crashes on bad ids or clips (AudioBackend.h).
//
// OpenAL's current context is global to the process; every call makes this backend's context
// current first, so two backends (two worlds in one test run) do not step on each other.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"

namespace eng {

class OpenALAudioBackend final : public AudioBackend {
public:
    // Opens `deviceName`, or the system's default output when it is empty.
    explicit OpenALAudioBackend(const std::string& deviceName = {});
    ~OpenALAudioBackend() override;
    OpenALAudioBackend(const OpenALAudioBackend&) = delete;
    OpenALAudioBackend& operator=(const OpenALAudioBackend&) = delete;

    VoiceId CreateVoice() override;
    void DestroyVoice(VoiceId voice) override;
    void Play(VoiceId voice, const ClipPtr& clip, const VoiceParams& params) override;
    void SetParams(VoiceId voice, const VoiceParams& params) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void Update(const FrameClock& clock) override;

    // True when no device could be opened (or it was lost): sound is off.
    bool IsSilent() const { return _device == nullptr || _disconnected; }
    // The device's name as the driver reports it; empty when silent from the start.
    const std::string& DeviceName() const { return _deviceName; }
    // Seconds of sound the device has mixed since it started; 0 when silent or when the
    // driver cannot tell. Real time as the device sees it, for waits on the device itself.
    double DeviceTime() const;
    // Clips that currently hold an OpenAL buffer.
    int BufferCount() const { return int(_buffers.size()); }
    int VoiceCount() const;

private:
    struct Voice {
        ALuint source = 0;
        ClipPtr clip;  // what the source's buffer holds; kept alive while attached
    };
    struct CachedBuffer {
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer = 0;
    };

    bool Bind() const;
    ALuint BufferFor(const ClipPtr& clip);
    void PruneBuffers();
    void Detach(Voice& voice);
    void CheckConnection();

    ALCdevice* _device = nullptr;
    ALCcontext* _context = nullptr;
    std::string _deviceName;
    std::unordered_map<VoiceId, Voice> _voices;
    std::unordered_map<const AudioClip*, CachedBuffer> _buffers;
    // Keeps the voices' timing when there is no device, so IsPlaying still ends.
    RecordingAudioBackend _silent;
    VoiceId _nextId = 1;
    bool _disconnected = false;
    bool _sourceLimitReported = false;
};

}  // namespace eng
