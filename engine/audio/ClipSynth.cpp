// Rendering sound recipes: oscillators, envelope, low-pass, mixing.
#include "engine/audio/ClipSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace eng {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Shortest attack and release: a sharper edge clicks.
constexpr float kMinEdge = 0.001f;
constexpr float kHeadroom = 0.99f;

// Band-limited step correction for the saw and square edges (polynomial BLEP).
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// One period of a sine in a table read with linear interpolation: within 3e-7 of the true
// value, far below a 16-bit step, and several times cheaper than sin() per sample.
constexpr int kSineSteps = 4096;

const std::array<float, kSineSteps + 1>& SineTable() {
    static const std::array<float, kSineSteps + 1> table = [] {
        std::array<float, kSineSteps + 1> t{};
        for (int i = 0; i <= kSineSteps; ++i) t[size_t(i)] = float(std::sin(kTwoPi * i / kSineSteps));
        return t;
    }();
    return table;
}

// sin(2 pi phase) for phase in [0, 1).
double Sine(const std::array<float, kSineSteps + 1>& table, double phase) {
    double x = phase * kSineSteps;
    int i = int(x);
    double frac = x - i;
    return table[size_t(i)] + frac * (table[size_t(i) + 1] - table[size_t(i)]);
}

double Oscillator(Waveform w, double phase, double dt, double duty) {
    switch (w) {
        case Waveform::Sine:
            return Sine(SineTable(), phase);
        case Waveform::Triangle:
            return 1.0 - 4.0 * std::fabs(phase - 0.5);
        case Waveform::Saw:
            return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
        case Waveform::Square: {
            // Less the pulse's mean, so that a narrow pulse carries no offset.
            double v = phase < duty ? 1.0 : -1.0;
            return v + PolyBlep(phase, dt) - PolyBlep(std::fmod(phase + 1.0 - duty, 1.0), dt) -
                   (2.0 * duty - 1.0);
        }
        case Waveform::Noise:
            return 0.0;  // handled by the caller
    }
    return 0.0;
}

struct Envelope {
    float attack, decay, sustain, release, length;

    Envelope(const SoundLayer& l, float len) : sustain(l.sustain), length(len) {
        attack = std::max(l.attack, kMinEdge);
        decay = l.decay;
        release = std::max(l.release, kMinEdge);
        // A note too short for its envelope keeps its shape, compressed.
        float sum = attack + decay + release;
        if (sum > len && sum > 0) {
            float k = len / sum;
            attack *= k;
            decay *= k;
            release *= k;
        }
    }
    float AttackDecay(float t) const {
        if (t < attack) return t / attack;
        if (decay > 0 && t < attack + decay) return 1.0f - (1.0f - sustain) * (t - attack) / decay;
        return sustain;
    }
    float At(float t) const {
        if (t < 0 || t >= length) return 0;
        float relStart = length - release;
        if (t < relStart) return AttackDecay(t);
        return AttackDecay(relStart) * (1.0f - (t - relStart) / release);
    }
};

struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 0x9E3779B9u) {
        if (state == 0) state = 1;
    }
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double(state) / 2147483648.0 - 1.0;
    }
};

// A value moving from `a` to `b` over `count` steps, exponentially (a constant ratio per step)
// or linearly; stepped rather than recomputed, as pow() per sample is the synthesiser's cost.
class Sweep {
public:
    Sweep(double a, double b, size_t count, bool exp) : _value(a) {
        if (a == b || count == 0) return;
        _exponential = exp && a > 0 && b > 0;
        _step = _exponential ? std::pow(b / a, 1.0 / double(count)) : (b - a) / double(count);
    }
    double Value() const { return _value; }
    void Advance() { _value = _exponential ? _value * _step : _value + _step; }
    bool Constant() const { return _exponential ? _step == 1.0 : _step == 0.0; }

private:
    double _value;
    double _step = 0;
    bool _exponential = false;
};

// The low-pass cutoff moves slowly: its coefficient is refreshed every this many samples.
constexpr size_t kCutoffRefresh = 32;

// Adds one tone (a layer, or one note of it) into `mix`, starting at sample `first`. Samples
// past the end wrap onto the start when `wrap` (looping sounds), else are dropped.
void RenderTone(std::vector<float>& mix, bool wrap, int rate, size_t first, float length, float f0, float f1,
                const SoundLayer& layer, Noise& noise) {
    if (mix.empty() || length <= 0) return;
    Envelope env(layer, length);
    size_t count = size_t(double(length) * rate);
    const auto& sine = SineTable();
    const double invRate = 1.0 / rate;
    double phase = 0;
    std::vector<double> partialPhase(layer.partials.size(), 0.0);
    Sweep freq(f0, f1, count, layer.expSweep);
    Sweep cutoff(layer.cutoffStart, layer.cutoffEnd, count, layer.expSweep);
    double lowpassed = 0;
    double lowpassA = 0;
    for (size_t i = 0; i < count; ++i, freq.Advance()) {
        float t = float(double(i) * invRate);
        double f = freq.Value();
        double dt = std::min(f * invRate, 0.5);
        double s;
        if (layer.wave == Waveform::Noise) {
            s = noise.Next();
        } else {
            s = Oscillator(layer.wave, phase, dt, layer.duty);
            phase += dt;
            phase -= std::floor(phase);
        }
        for (size_t p = 0; p < layer.partials.size(); ++p) {
            s += layer.partials[p].gain * Sine(sine, partialPhase[p]);
            partialPhase[p] += f * layer.partials[p].ratio * invRate;
            partialPhase[p] -= std::floor(partialPhase[p]);
        }
        if (layer.lowpass) {
            if (i % kCutoffRefresh == 0 && (i == 0 || !cutoff.Constant()))
                lowpassA = 1.0 - std::exp(-kTwoPi * cutoff.Value() * invRate);
            lowpassed += lowpassA * (s - lowpassed);
            s = lowpassed;
            cutoff.Advance();
        }
        size_t at = first + i;
        if (at >= mix.size()) {
            if (!wrap) break;
            at %= mix.size();
        }
        mix[at] += float(s * env.At(t) * layer.volume);
    }
}

}  // namespace

ClipPtr SynthesizeClip(const SoundRecipe& recipe, int sampleRate) {
    size_t total = size_t(double(recipe.TotalLength()) * sampleRate);
    if (total == 0) return AudioClip::Silent(recipe.name, 0.05f, sampleRate);
    std::vector<float> mix(total, 0.0f);
    for (size_t li = 0; li < recipe.layers.size(); ++li) {
        const SoundLayer& layer = recipe.layers[li];
        Noise noise(layer.seed + uint32_t(li));
        size_t start = size_t(double(layer.at) * sampleRate);
        if (layer.notes.empty()) {
            RenderTone(mix, recipe.loop, sampleRate, start, layer.duration, layer.freqStart, layer.freqEnd,
                       layer, noise);
            continue;
        }
        for (const SoundNote& n : layer.notes)
            RenderTone(mix, recipe.loop, sampleRate, start + size_t(double(n.start) * sampleRate), n.length,
                       n.freq, n.freq, layer, noise);
    }
    float peak = 0;
    for (float& s : mix) {
        s *= recipe.volume;
        peak = std::max(peak, std::fabs(s));
    }
    if (peak > kHeadroom)
        for (float& s : mix) s *= kHeadroom / peak;
    // Kept as 16-bit: what every backend plays, at half the memory of the mix.
    return AudioClip::FromFloat(recipe.name, sampleRate, 1, std::move(mix), SampleFormat::Int16);
}

}  // namespace eng
