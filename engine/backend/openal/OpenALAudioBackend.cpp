// The OpenAL audio backend: device, context, clip buffers and voice sources.
#include "engine/backend/openal/OpenALAudioBackend.h"

#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#else
// Emscripten's OpenAL has only the core headers. The extensions used here are looked up by
// name at run time (and absent there); their values are OpenAL Soft's.
#include <cstdint>
#define ALC_CONNECTED 0x313
#define ALC_DEVICE_CLOCK_SOFT 0x1600
typedef int64_t ALCint64SOFT;
typedef void (*LPALCGETINTEGER64VSOFT)(ALCdevice* device, ALCenum pname, ALsizei size, ALCint64SOFT* values);
#endif

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"

namespace eng {

namespace {

constexpr float kMinPitch = 1.0f / 64.0f;
constexpr float kMaxPitch = 16.0f;

std::string DeviceLabel(const std::string& name) {
    return name.empty() ? std::string("the default audio device") : "the audio device \"" + name + "\"";
}

// Callers clamp already; this keeps a stray NaN or zero from turning into an OpenAL error.
float SafeVolume(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}
float SafePitch(float p) {
    return std::isfinite(p) && p > 0 ? std::clamp(p, kMinPitch, kMaxPitch) : 1.0f;
}

void ApplyParams(ALuint source, const VoiceParams& params) {
    alSourcef(source, AL_GAIN, SafeVolume(params.volume));
    alSourcef(source, AL_PITCH, SafePitch(params.pitch));
    alSourcei(source, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
}

}  // namespace

OpenALAudioBackend::OpenALAudioBackend(const std::string& deviceName) {
    _device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!_device) {
        Log::Warning("OpenAL: cannot open " + DeviceLabel(deviceName) + "; sound is off");
        return;
    }
    _context = alcCreateContext(_device, nullptr);
    if (!_context || alcMakeContextCurrent(_context) != ALC_TRUE) {
        Log::Warning("OpenAL: cannot make a context on " + DeviceLabel(deviceName) + "; sound is off");
        if (_context) alcDestroyContext(_context);
        alcCloseDevice(_device);
        _context = nullptr;
        _device = nullptr;
        return;
    }
    const ALCchar* name = nullptr;
    if (alcIsExtensionPresent(_device, "ALC_ENUMERATE_ALL_EXT"))
        name = alcGetString(_device, ALC_ALL_DEVICES_SPECIFIER);
    if (!name) name = alcGetString(_device, ALC_DEVICE_SPECIFIER);
    _deviceName = name ? name : "";
    alListenerf(AL_GAIN, 1.0f);
    alGetError();
    Log::Info("OpenAL: playing on \"" + _deviceName + "\"");
}

OpenALAudioBackend::~OpenALAudioBackend() {
    if (!_device) return;
    Bind();
    // Sources first: a buffer still attached to one cannot be deleted.
    for (auto& [id, v] : _voices) alDeleteSources(1, &v.source);
    _voices.clear();
    for (auto& [clip, b] : _buffers) alDeleteBuffers(1, &b.buffer);
    _buffers.clear();
    alGetError();
    if (alcGetCurrentContext() == _context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(_context);
    alcCloseDevice(_device);
}

bool OpenALAudioBackend::Bind() const {
    if (!_device) return false;
    if (alcGetCurrentContext() != _context) alcMakeContextCurrent(_context);
    return true;
}

VoiceId OpenALAudioBackend::CreateVoice() {
    if (!Bind()) return _silent.CreateVoice();
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        if (!_sourceLimitReported)
            Log::Warning("OpenAL: no more sources on \"" + _deviceName + "\"; further sounds are dropped");
        _sourceLimitReported = true;
        return kNoVoice;
    }
    // The game's sound is flat: every voice sits on the listener, unattenuated.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
    VoiceId id = _nextId++;
    _voices.emplace(id, Voice{source, nullptr});
    return id;
}

void OpenALAudioBackend::DestroyVoice(VoiceId voice) {
    if (!Bind()) return _silent.DestroyVoice(voice);
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    alSourceStop(it->second.source);
    alDeleteSources(1, &it->second.source);
    _voices.erase(it);
}

void OpenALAudioBackend::Play(VoiceId voice, const ClipPtr& clip, const VoiceParams& params) {
    if (!Bind()) return _silent.Play(voice, clip, params);
    auto it = _voices.find(voice);
    if (it == _voices.end() || !clip) return;
    Voice& v = it->second;
    // A buffer may change only on a stopped source; stopping also restarts a busy voice.
    alSourceStop(v.source);
    ALuint buffer = BufferFor(clip);
    if (buffer == 0) {
        Detach(v);
        return;
    }
    if (v.clip != clip) {
        alSourcei(v.source, AL_BUFFER, ALint(buffer));
        v.clip = clip;
    }
    ApplyParams(v.source, params);
    alSourceRewind(v.source);
    alSourcePlay(v.source);
    ALenum err = alGetError();
    if (err != AL_NO_ERROR)
        Log::Warning("OpenAL: cannot play \"" + clip->Name() + "\" (error " + std::to_string(err) + ")");
}

void OpenALAudioBackend::SetParams(VoiceId voice, const VoiceParams& params) {
    if (!Bind()) return _silent.SetParams(voice, params);
    auto it = _voices.find(voice);
    if (it != _voices.end()) ApplyParams(it->second.source, params);
}

void OpenALAudioBackend::Stop(VoiceId voice) {
    if (!Bind()) return _silent.Stop(voice);
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    alSourceStop(it->second.source);
    Detach(it->second);
}

bool OpenALAudioBackend::IsPlaying(VoiceId voice) const {
    if (!Bind()) return _silent.IsPlaying(voice);
    auto it = _voices.find(voice);
    if (it == _voices.end()) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void OpenALAudioBackend::Update(const FrameClock& clock) {
    if (!Bind()) return _silent.Update(clock);
    CheckConnection();
    PruneBuffers();
}

double OpenALAudioBackend::DeviceTime() const {
    if (!Bind() || !alcIsExtensionPresent(_device, "ALC_SOFT_device_clock")) return 0;
    auto getInt64 =
        reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(_device, "alcGetInteger64vSOFT"));
    if (!getInt64) return 0;
    ALCint64SOFT nanoseconds = 0;
    getInt64(_device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    return double(nanoseconds) * 1e-9;
}

int OpenALAudioBackend::VoiceCount() const {
    return _device ? int(_voices.size()) : _silent.VoiceCount();
}

// The buffer of `clip`, made on first use. Buffers are keyed by the clip's address; the weak
// pointer tells a live clip from a new one that happens to reuse a dead one's address.
ALuint OpenALAudioBackend::BufferFor(const ClipPtr& clip) {
    auto it = _buffers.find(clip.get());
    if (it != _buffers.end()) {
        if (it->second.clip.lock() == clip) return it->second.buffer;
        alDeleteBuffers(1, &it->second.buffer);
        _buffers.erase(it);
    }
    if (clip->FrameCount() == 0 || clip->SampleRate() <= 0) return 0;  // nothing to hear
    const ALenum format = clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    const std::vector<int16_t> samples = clip->ToInt16();
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() == AL_NO_ERROR)
        alBufferData(buffer, format, samples.data(), ALsizei(samples.size() * sizeof(int16_t)),
                     clip->SampleRate());
    ALenum err = alGetError();
    if (err != AL_NO_ERROR) {
        Log::Warning("OpenAL: cannot load \"" + clip->Name() + "\" into a buffer (error " +
                     std::to_string(err) + "); it is not played");
        if (buffer != 0) alDeleteBuffers(1, &buffer);
        alGetError();
        return 0;
    }
    _buffers.emplace(clip.get(), CachedBuffer{clip, buffer});
    return buffer;
}

// Buffers of clips that nobody holds any more. No source holds them either: a voice keeps its
// clip alive for as long as the clip's buffer is attached to its source.
void OpenALAudioBackend::PruneBuffers() {
    for (auto it = _buffers.begin(); it != _buffers.end();) {
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.buffer);
            it = _buffers.erase(it);
        } else {
            ++it;
        }
    }
}

void OpenALAudioBackend::Detach(Voice& voice) {
    alSourcei(voice.source, AL_BUFFER, 0);
    voice.clip.reset();
}

void OpenALAudioBackend::CheckConnection() {
    if (_disconnected || !alcIsExtensionPresent(_device, "ALC_EXT_disconnect")) return;
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(_device, ALC_CONNECTED, 1, &connected);
    if (connected) return;
    _disconnected = true;
    Log::Warning("OpenAL: lost \"" + _deviceName + "\"; sound is off");
}

}  // namespace eng
