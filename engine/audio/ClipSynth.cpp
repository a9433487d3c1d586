// Rendering sound recipes: oscillators, envelope, low-pass, mixing.
#include "engine/audio/ClipSynth.h"

#include <algorithm>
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

double Oscillator(Waveform w, double phase, double dt, double duty) {
    switch (w) {
        case Waveform::Sine:
            return std::sin(kTwoPi * phase);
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

double Sweep(double a, double b, double u, bool exp) {
    if (exp && a > 0 && b > 0) return a * std::pow(b / a, u);
    return a + (b - a) * u;
}

// Adds one tone (a layer, or one note of it) into `mix`, starting at sample `first`. Samples
// past the end wrap onto the start when `wrap` (looping sounds), else are dropped.
void RenderTone(std::vector<float>& mix, bool wrap, int rate, size_t first, float length, float f0, float f1,
                const SoundLayer& layer, Noise& noise) {
    if (mix.empty() || length <= 0) return;
    Envelope env(layer, length);
    size_t count = size_t(double(length) * rate);
    double phase = 0;
    std::vector<double> partialPhase(layer.partials.size(), 0.0);
    double lowpassed = 0;
    for (size_t i = 0; i < count; ++i) {
        float t = float(double(i) / rate);
        double u = double(i) / double(count);
        double f = Sweep(f0, f1, u, layer.expSweep);
        double dt = std::min(f / rate, 0.5);
        double s;
        if (layer.wave == Waveform::Noise) {
            s = noise.Next();
        } else {
            s = Oscillator(layer.wave, phase, dt, layer.duty);
            phase += dt;
            phase -= std::floor(phase);
        }
        for (size_t p = 0; p < layer.partials.size(); ++p) {
            s += layer.partials[p].gain * std::sin(kTwoPi * partialPhase[p]);
            partialPhase[p] += f * layer.partials[p].ratio / rate;
            partialPhase[p] -= std::floor(partialPhase[p]);
        }
        if (layer.lowpass) {
            double fc = Sweep(layer.cutoffStart, layer.cutoffEnd, u, layer.expSweep);
            double a = 1.0 - std::exp(-kTwoPi * fc / rate);
            lowpassed += a * (s - lowpassed);
            s = lowpassed;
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
    return AudioClip::FromFloat(recipe.name, sampleRate, 1, std::move(mix));
}

}  // namespace eng
