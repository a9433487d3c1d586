/*
 * Turns small JSON recipes into clips and measures the samples, since a waveform can't sensibly be
 * compared value by value with a stored copy. Parse makes the recipe, SynthesizeClip renders it at
 * a fixed rate, and the two measuring helpers give the pitch (zero crossings per second) and the
 * level (root mean square) of a chosen stretch of the clip. Those stretches are picked to lie
 * inside one note or envelope stage, so a change to a recipe's times means moving them too. The
 * last test covers how samples are stored as 16-bit values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/ClipSynth.h"
#include "engine/core/Log.h"

namespace {

constexpr int kRate = 8000;

// Wraps one sound's body under the name S, which is why the clips made from it are called S. A
// body that doesn't parse fails the expectation with the first logged message and yields an empty
// recipe, so the caller goes on without an exception from at().
eng::SoundRecipe Parse(const std::string& body) {
    eng::LogCapture cap;
    auto set = eng::ParseSoundRecipes(R"({"sounds": {"S": )" + body + "}}", "t.json");
    EXPECT_EQ(set.recipes.count("S"), 1u) << (cap.Lines().empty() ? "" : cap.Lines()[0].message);
    return set.recipes.count("S") ? set.recipes.at("S") : eng::SoundRecipe{};
}

// Upward zero crossings in [from, to) seconds, per second: the frequency of a plain tone.
float CrossingRate(const eng::AudioClip& c, float from, float to) {
    size_t a = size_t(from * c.SampleRate()), b = size_t(to * c.SampleRate());
    int n = 0;
    // Starts at a + 1 because each sample is compared with the one before it. The result moves in
    // steps of 1 / (to - from): 2.5 Hz over 0.4 s but 10 Hz over 0.1 s, so callers with short
    // windows need wider tolerances.
    for (size_t i = a + 1; i < b; ++i)
        if (c.Sample(i - 1, 0) < 0 && c.Sample(i, 0) >= 0) ++n;
    return float(n) / (to - from);
}

float Rms(const eng::AudioClip& c, float from, float to) {
    size_t a = size_t(from * c.SampleRate()), b = size_t(to * c.SampleRate());
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(c.Sample(i, 0)) * c.Sample(i, 0);
    // An empty range gives 0 instead of dividing by zero.
    return b > a ? float(std::sqrt(sum / double(b - a))) : 0.0f;
}

TEST(ClipSynth, AToneHasItsLengthAndPitch) {
    auto clip =
        eng::SynthesizeClip(Parse(R"({"layers": [{"wave": "sine", "freq": 440, "duration": 0.5}]})"), kRate);
    EXPECT_EQ(clip->Name(), "S");
    EXPECT_EQ(clip->SampleRate(), kRate);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->FrameCount(), size_t(0.5 * kRate));
    EXPECT_NEAR(CrossingRate(*clip, 0.05f, 0.45f), 440.0f, 5.0f);
    EXPECT_GT(clip->Peak(), 0.9f);
    EXPECT_LE(clip->Peak(), 1.0f);
}

TEST(ClipSynth, EveryWaveformSoundsAtItsPitch) {
    for (const char* wave : {"sine", "square", "triangle", "saw"}) {
        SCOPED_TRACE(wave);
        auto clip = eng::SynthesizeClip(Parse(std::string(R"({"layers": [{"wave": ")") + wave +
                                              R"(", "freq": 200, "duration": 0.5, "duty": 0.25}]})"),
                                        kRate);
        // The window leaves out 0.05 s at each end, away from the envelope's attack and release.
        EXPECT_NEAR(CrossingRate(*clip, 0.05f, 0.45f), 200.0f, 8.0f);
        EXPECT_GT(Rms(*clip, 0.1f, 0.4f), 0.3f);
        // No offset, even from a narrow pulse.
        double sum = 0;
        // A plain ±1 pulse that is high for a quarter of its period averages 0.25 - 0.75 = -0.5,
        // so a mean within 0.01 of zero shows that the offset has been taken out.
        for (size_t i = 0; i < clip->FrameCount(); ++i) sum += clip->Sample(i, 0);
        EXPECT_NEAR(sum / double(clip->FrameCount()), 0.0, 0.01);
    }
}

TEST(ClipSynth, ASweepMovesThePitchFromStartToEnd) {
    auto clip = eng::SynthesizeClip(
        Parse(R"({"layers": [{"wave": "sine", "freq": [200, 800], "duration": 1.0, "release": 0.01}]})"),
        kRate);
    float early = CrossingRate(*clip, 0.0f, 0.1f);
    float late = CrossingRate(*clip, 0.9f, 1.0f);
    // The default sweep is exponential: 200 × 4^t Hz after t seconds. Each window is judged by its
    // midpoint, about 214 Hz at 0.05 s and 746 Hz at 0.95 s.
    EXPECT_NEAR(early, 200 * std::pow(4.0f, 0.05f), 20.0f);
    EXPECT_NEAR(late, 200 * std::pow(4.0f, 0.95f), 40.0f);
}

TEST(ClipSynth, TheEnvelopeShapesTheLevel) {
    // Attack ends at 0.2 s and decay at 0.4 s, and the release takes up the last 0.2 s of the
    // duration. The windows below follow from this: 0.19 to 0.21 straddles the peak, and 0.45 to
    // 0.75 lies wholly in the sustain.
    auto clip = eng::SynthesizeClip(Parse(R"({"layers": [{"wave": "sine", "freq": 400, "duration": 1.0,
        "attack": 0.2, "decay": 0.2, "sustain": 0.25, "release": 0.2}]})"),
                                    kRate);
    EXPECT_FLOAT_EQ(clip->Sample(0, 0), 0.0f);
    EXPECT_LT(Rms(*clip, 0.0f, 0.05f), Rms(*clip, 0.15f, 0.2f));  // rising
    float sustain = Rms(*clip, 0.45f, 0.75f);
    EXPECT_NEAR(sustain / Rms(*clip, 0.19f, 0.21f), 0.25f, 0.05f);
    EXPECT_LT(Rms(*clip, 0.95f, 1.0f), sustain * 0.3f);  // releasing
    EXPECT_NEAR(clip->Sample(clip->FrameCount() - 1, 0), 0.0f, 0.01f);
}

TEST(ClipSynth, ALoudMixIsScaledDownNotClipped) {
    auto quiet = eng::SynthesizeClip(
        Parse(R"({"volume": 0.25, "layers": [{"wave": "sine", "freq": 300, "duration": 0.2}]})"), kRate);
    // Two equal layers at volume 4 add up to eight times a single layer at volume 1, far beyond
    // full scale, so the whole mix has to be brought down to a peak of 0.99.
    auto loud = eng::SynthesizeClip(Parse(R"({"volume": 4, "layers": [
        {"wave": "sine", "freq": 300, "duration": 0.2}, {"wave": "sine", "freq": 300, "duration": 0.2}]})"),
                                    kRate);
    EXPECT_LT(quiet->Peak(), 0.3f);
    EXPECT_NEAR(loud->Peak(), 0.99f, 1e-4f);
    // Scaled as a whole, so still the same wave: no flat tops.
    float k = loud->Peak() / quiet->Peak();
    // The loop below indexes both clips with one counter, so unequal lengths must end the test
    // here.
    ASSERT_EQ(loud->FrameCount(), quiet->FrameCount());
    for (size_t i = 0; i < loud->FrameCount(); ++i)
        ASSERT_NEAR(loud->Sample(i, 0), quiet->Sample(i, 0) * k, 1e-4f) << i;
}

TEST(ClipSynth, NoiseIsRepeatableAndSeeded) {
    auto a =
        eng::SynthesizeClip(Parse(R"({"layers": [{"wave": "noise", "duration": 0.1, "seed": 3}]})"), kRate);
    auto b =
        eng::SynthesizeClip(Parse(R"({"layers": [{"wave": "noise", "duration": 0.1, "seed": 3}]})"), kRate);
    auto c =
        eng::SynthesizeClip(Parse(R"({"layers": [{"wave": "noise", "duration": 0.1, "seed": 4}]})"), kRate);
    ASSERT_EQ(a->FrameCount(), b->FrameCount());
    bool same = true, differs = false;
    // Equal seeds must agree in every sample, while one differing sample is enough to tell seed 3
    // from seed 4.
    for (size_t i = 0; i < a->FrameCount(); ++i) {
        same = same && a->Sample(i, 0) == b->Sample(i, 0);
        differs = differs || a->Sample(i, 0) != c->Sample(i, 0);
    }
    EXPECT_TRUE(same);
    EXPECT_TRUE(differs);
    EXPECT_GT(Rms(*a, 0.01f, 0.09f), 0.2f);
}

TEST(ClipSynth, ALowPassTakesTheEdgeOffNoise) {
    auto open = eng::SynthesizeClip(Parse(R"({"layers": [{"wave": "noise", "duration": 0.5}]})"), kRate);
    auto dull = eng::SynthesizeClip(
        Parse(R"({"layers": [{"wave": "noise", "duration": 0.5, "lowpass": 50}]})"), kRate);
    // Sample-to-sample change measures high frequencies.
    auto roughness = [](const eng::AudioClip& c) {
        double d = 0;
        for (size_t i = 1; i < c.FrameCount(); ++i) d += std::fabs(c.Sample(i, 0) - c.Sample(i - 1, 0));
        // Dividing by the level matters: a low-pass also makes noise quieter, and without this a
        // clip that was merely softer would count as smoother.
        return d / double(c.FrameCount()) / double(Rms(c, 0.05f, 0.45f));
    };
    EXPECT_LT(roughness(*dull) * 3, roughness(*open));
}

TEST(ClipSynth, NotesPlayAtTheirTimesAndALoopWrapsItsTail) {
    auto clip = eng::SynthesizeClip(
        Parse(
            R"({"tempo": 60, "layers": [{"wave": "sine", "notes": "A4 R E5", "gate": 1, "release": 0.01}]})"),
        kRate);
    // Tempo 60 makes a beat one second, so A4, the rest and E5 take a second each: 3 s, or 24000
    // frames. The windows below keep 0.05 to 0.1 s clear of the note edges.
    EXPECT_EQ(clip->FrameCount(), size_t(3 * kRate));
    EXPECT_NEAR(CrossingRate(*clip, 0.1f, 0.9f), 440.0f, 5.0f);
    EXPECT_LT(Rms(*clip, 1.05f, 1.95f), 1e-4f);
    EXPECT_NEAR(CrossingRate(*clip, 2.1f, 2.9f), 659.26f, 5.0f);

    // Without the wrap the first 0.5 s would be silent.
    auto looped = eng::SynthesizeClip(
        Parse(
            R"({"length": 1.0, "loop": true, "layers": [{"wave": "sine", "freq": 300, "at": 0.5, "duration": 1.0}]})"),
        kRate);
    // The layer runs from 0.5 s to 1.5 s in a 1 s loop. Its last half second is folded back onto
    // the start, so the clip stays at 8000 frames and isn't lengthened.
    EXPECT_EQ(looped->FrameCount(), size_t(kRate));
    EXPECT_GT(Rms(*looped, 0.1f, 0.4f), 0.3f);
}

TEST(ClipSynth, AnEmptyRecipeIsAShortSilence) {
    eng::SoundRecipe empty;
    empty.name = "nothing";
    auto clip = eng::SynthesizeClip(empty, kRate);
    EXPECT_EQ(clip->Name(), "nothing");
    // Silence still has at least one frame, so the result is a real clip and not an empty one.
    EXPECT_GT(clip->FrameCount(), 0u);
    EXPECT_EQ(clip->Peak(), 0.0f);
}

}  // namespace

// Made clips are kept as the 16-bit samples a backend plays: the same ones it would have made
// of the float mix, clamped and NaN-free, at half the memory.
TEST(ClipSynth, AClipIsKeptAsThe16BitSamplesABackendWouldMakeOfIt) {
    // The values cover plain levels, both full-scale ends, levels beyond them, NaN, and levels so
    // small that rounding decides whether anything is left.
    const std::vector<float> mix = {0.0f, 0.5f,  -0.5f,  0.99f,        -0.99f,  1.5f,  -2.0f,
                                    NAN,  1e-5f, -1e-5f, 1.0f / 65534, 0.3333f, -1.0f, 1.0f};
    const auto asFloat = eng::AudioClip::FromFloat("f", kRate, 1, mix);
    const auto as16 = eng::AudioClip::FromFloat("i", kRate, 1, mix, eng::SampleFormat::Int16);
    EXPECT_EQ(as16->Format(), eng::SampleFormat::Int16);
    EXPECT_TRUE(as16->FloatSamples().empty());
    EXPECT_EQ(as16->FrameCount(), mix.size());
    // Both routes to 16 bits must agree exactly; the comparison after this is looser, as a stored
    // sample may be off by up to one and a half steps of 1/32768.
    EXPECT_EQ(as16->ToInt16(), asFloat->ToInt16());
    for (size_t i = 0; i < mix.size(); ++i)
        EXPECT_NEAR(as16->Sample(i, 0), asFloat->Sample(i, 0), 1.5 / 32768) << "sample " << i;

    auto clip =
        eng::SynthesizeClip(Parse(R"({"layers": [{"wave": "saw", "freq": 300, "duration": 0.2}]})"), kRate);
    EXPECT_EQ(clip->Format(), eng::SampleFormat::Int16);
    EXPECT_EQ(clip->Int16Samples().size(), clip->FrameCount());
}
