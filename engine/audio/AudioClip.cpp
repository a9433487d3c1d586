// AudioClip factories and sample access.
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace eng {

namespace {
// The assert vanishes in release builds, where anything but 2 becomes mono, so the divisions by
// the channel count never see zero.
int SaneChannels(int channels) {
    assert((channels == 1 || channels == 2) && "an AudioClip is mono or stereo");
    return channels == 2 ? 2 : 1;
}
int SaneRate(int sampleRate) {
    assert(sampleRate > 0 && "an AudioClip needs a positive sample rate");
    return sampleRate > 0 ? sampleRate : 22050;
}

// The input must already lie in [-1, 1]: 1.0 gives 32767 and -1.0 gives -32767, while 1.001 would
// round to 32800 and not fit.
int16_t ToInt16Sample(float s) {
    return int16_t(std::lround(s * 32767.0f));
}
}  // namespace

ClipPtr AudioClip::FromFloat(std::string name, int sampleRate, int channels, std::vector<float> samples,
                             SampleFormat storeAs) {
    // The constructor is private, so std::make_shared could not reach it.
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->_name = std::move(name);
    clip->_sampleRate = SaneRate(sampleRate);
    clip->_channels = SaneChannels(channels);
    clip->_format = SampleFormat::Float32;
    // Five stereo samples shrink to four, which makes two whole frames.
    samples.resize(samples.size() - samples.size() % size_t(clip->_channels));
    // NaN is tested first because std::clamp would pass it through.
    for (float& s : samples) s = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
    // Counted before the Float32 branch moves the samples away.
    clip->_frames = samples.size() / size_t(clip->_channels);
    if (storeAs == SampleFormat::Int16) {
        clip->_format = SampleFormat::Int16;
        clip->_int16.resize(samples.size());
        for (size_t i = 0; i < samples.size(); ++i) clip->_int16[i] = ToInt16Sample(samples[i]);
    } else {
        clip->_float = std::move(samples);
    }
    return clip;
}

ClipPtr AudioClip::FromInt16(std::string name, int sampleRate, int channels, std::vector<int16_t> samples) {
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->_name = std::move(name);
    clip->_sampleRate = SaneRate(sampleRate);
    clip->_channels = SaneChannels(channels);
    clip->_format = SampleFormat::Int16;
    samples.resize(samples.size() - samples.size() % size_t(clip->_channels));
    clip->_frames = samples.size() / size_t(clip->_channels);
    clip->_int16 = std::move(samples);
    return clip;
}

ClipPtr AudioClip::Silent(std::string name, float seconds, int sampleRate) {
    size_t frames = size_t(std::max(0.0f, seconds) * float(SaneRate(sampleRate)));
    // At least one frame is kept, so zero or negative seconds still give a clip that isn't empty.
    return FromFloat(std::move(name), sampleRate, 1, std::vector<float>(std::max<size_t>(frames, 1), 0.0f));
}

float AudioClip::Sample(size_t frame, int channel) const {
    if (frame >= _frames || channel < 0 || channel >= _channels) return 0.0f;
    // Frame 3, channel 1 of a stereo clip is at index 7.
    size_t i = frame * size_t(_channels) + size_t(channel);
    return _format == SampleFormat::Float32 ? _float[i] : float(_int16[i]) / 32768.0f;
}

float AudioClip::Peak() const {
    float peak = 0;
    for (float s : _float) peak = std::max(peak, std::fabs(s));
    // Only one of the two vectors holds samples, so the other loop does nothing. Converting to
    // float before taking the absolute value lets -32768 give exactly 1.
    for (int16_t s : _int16) peak = std::max(peak, std::fabs(float(s) / 32768.0f));
    return peak;
}

std::vector<int16_t> AudioClip::ToInt16() const {
    if (_format == SampleFormat::Int16) return _int16;
    std::vector<int16_t> out(_float.size());
    // FromFloat has already clamped these samples, as ToInt16Sample requires.
    for (size_t i = 0; i < _float.size(); ++i) out[i] = ToInt16Sample(_float[i]);
    return out;
}

}  // namespace eng
