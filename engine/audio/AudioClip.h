// AudioClip: a named block of PCM samples, mono or stereo, 16-bit integer or 32-bit float,
// interleaved, at one sample rate. Clips are immutable once made and shared between sources
// (and backends, which keep one alive while it plays) through std::shared_ptr<const AudioClip>.
// Making one from outside data is the WAV reader's and the synthesiser's job; the factories
// here only normalise what they are given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

enum class SampleFormat { Int16, Float32 };

class AudioClip;
using ClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    // `samples` are interleaved frames of `channels` (1 or 2). A partial last frame is dropped;
    // float samples are clamped to [-1, 1] and NaNs become silence. Stored as 16-bit they take
    // half the memory and are what a 16-bit backend would have made of them anyway.
    static ClipPtr FromFloat(std::string name, int sampleRate, int channels, std::vector<float> samples,
                             SampleFormat storeAs = SampleFormat::Float32);
    static ClipPtr FromInt16(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);
    // `seconds` of mono silence: what a sound becomes when its data cannot be used.
    static ClipPtr Silent(std::string name, float seconds = 0.05f, int sampleRate = 22050);

    const std::string& Name() const { return _name; }
    int SampleRate() const { return _sampleRate; }
    int Channels() const { return _channels; }
    SampleFormat Format() const { return _format; }
    size_t FrameCount() const { return _frames; }
    // Length in seconds at pitch 1.
    double Duration() const { return _sampleRate > 0 ? double(_frames) / _sampleRate : 0.0; }

    // The stored samples; the span of the other format is empty.
    std::span<const float> FloatSamples() const { return _float; }
    std::span<const int16_t> Int16Samples() const { return _int16; }
    // One sample as a float in [-1, 1], whatever the storage.
    float Sample(size_t frame, int channel) const;
    // Largest absolute sample value, 0 for silence.
    float Peak() const;
    // The samples as 16-bit integers (for backends that take only those).
    std::vector<int16_t> ToInt16() const;

private:
    AudioClip() = default;

    std::string _name;
    int _sampleRate = 0;
    int _channels = 1;
    SampleFormat _format = SampleFormat::Float32;
    size_t _frames = 0;
    std::vector<float> _float;
    std::vector<int16_t> _int16;
};

}  // namespace eng
