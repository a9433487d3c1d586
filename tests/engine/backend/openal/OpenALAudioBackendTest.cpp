#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavFile.h"
#include "engine/backend/openal/OpenALAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"

namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60;
constexpr int kRate = 44100;
constexpr double kWindow = 0.01;     // seconds per RMS window
constexpr double kSilentRms = 1e-3;  // dither stays far below this
constexpr double kLoudRms = 0.02;

// OpenAL Soft reads its configuration once per process, on first use: it must point at the wave
// writer before any test opens a device. The file is per process, so parallel runs do not share it.
struct WaveDriverConfig {
    fs::path dir;
    fs::path wav;
    WaveDriverConfig() {
        dir = fs::temp_directory_path() / ("bt-openal-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        wav = dir / "out.wav";
        fs::path conf = dir / "alsoft.conf";
        std::ofstream(conf) << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency="
                            << kRate << "\n[wave]\nfile=" << wav.string() << "\n";
        ::setenv("ALSOFT_CONF", conf.c_str(), 1);
        ::unsetenv("ALSOFT_DRIVERS");
    }
    ~WaveDriverConfig() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};
const WaveDriverConfig gConfig;

eng::ClipPtr Tone(const char* name, double seconds, int channels = 1, bool rightSilent = false) {
    const size_t frames = size_t(seconds * kRate);
    std::vector<float> s(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i) {
        float v = 0.5f * std::sin(2.0f * eng::kPi * 440.0f * float(i) / kRate);
        for (int c = 0; c < channels; ++c) s[i * channels + c] = (c == 1 && rightSilent) ? 0.0f : v;
    }
    return eng::AudioClip::FromFloat(name, kRate, channels, std::move(s));
}

// The wave file cut into windows, with the RMS of each channel.
struct Recording {
    int rate = 0;
    std::vector<double> left, right;

    double Rms(int channel, double from, double to) const {
        const auto& w = channel == 0 ? left : right;
        size_t a = size_t(std::max(0.0, from) / kWindow), b = std::min(w.size(), size_t(to / kWindow));
        double sum = 0;
        for (size_t i = a; i < b; ++i) sum += w[i] * w[i];
        return b > a ? std::sqrt(sum / double(b - a)) : 0;
    }
    double Loudest(double from, double to) const {
        double m = 0;
        for (size_t i = size_t(std::max(0.0, from) / kWindow); i < left.size() && double(i) * kWindow < to;
             ++i)
            m = std::max({m, left[i], right[i]});
        return m;
    }
    // Runs of loud windows, joined across gaps shorter than 30 ms: [start, end) in seconds.
    std::vector<std::pair<double, double>> LoudSpans() const {
        std::vector<std::pair<double, double>> spans;
        for (size_t i = 0; i < left.size(); ++i) {
            if (std::max(left[i], right[i]) < kLoudRms) continue;
            double t = double(i) * kWindow;
            if (!spans.empty() && t - spans.back().second < 0.03)
                spans.back().second = t + kWindow;
            else
                spans.push_back({t, t + kWindow});
        }
        return spans;
    }
};

Recording ReadRecording(const fs::path& file) {
    Recording r;
    eng::WavReadResult wav = eng::ReadWavFile(file, "recording");
    EXPECT_TRUE(wav.clip) << wav.error;
    if (!wav.clip) return r;
    const eng::AudioClip& c = *wav.clip;
    r.rate = c.SampleRate();
    const size_t per = size_t(kWindow * c.SampleRate());
    for (size_t start = 0; start + per <= c.FrameCount(); start += per) {
        double sl = 0, sr = 0;
        for (size_t i = start; i < start + per; ++i) {
            double l = c.Sample(i, 0), rr = c.Sample(i, c.Channels() > 1 ? 1 : 0);
            sl += l * l;
            sr += rr * rr;
        }
        r.left.push_back(std::sqrt(sl / double(per)));
        r.right.push_back(std::sqrt(sr / double(per)));
    }
    return r;
}

class OpenALWaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        fs::remove(gConfig.wav, ec);
        auto b = std::make_unique<eng::OpenALAudioBackend>();
        backend = b.get();
        world.System<eng::AudioSystem>().InstallBackend(std::move(b));
        ASSERT_FALSE(backend->IsSilent()) << "the wave writer did not open";
    }

    // Steps frames until `done` holds. The device mixes in real time, so each frame waits 5 ms;
    // the wait is capped by the wall clock so that a stuck device fails instead of hanging.
    bool StepUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            world.Step(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    bool WaitDevice(double seconds) {
        const double until = backend->DeviceTime() + seconds;
        return StepUntil([&] { return backend->DeviceTime() >= until; });
    }
    // Closes the device, which completes the file.
    Recording Close() {
        world.System<eng::AudioSystem>().InstallBackend(nullptr);
        backend = nullptr;
        return ReadRecording(gConfig.wav);
    }

    eng::World world;
    eng::OpenALAudioBackend* backend = nullptr;
};

TEST_F(OpenALWaveTest, ClipsAreHeardWhereTheyPlayedWithTheirVolumePitchAndChannels) {
    eng::LogCapture log;
    auto& speaker = world.CreateObject("speaker").AddComponent<eng::AudioSource>();

    struct Shot {
        eng::ClipPtr clip;
        float volume, pitch;
        double seconds;  // expected length in the file
        double playedAt = 0;
    };
    std::vector<Shot> shots = {
        {Tone("mono", 0.2), 1.0f, 1.0f, 0.2},
        {Tone("mono", 0.2), 0.25f, 2.0f, 0.1},
        {Tone("left", 0.2, 2, true), 1.0f, 1.0f, 0.2},
    };
    ASSERT_TRUE(WaitDevice(0.15));  // a lead of silence
    for (Shot& s : shots) {
        speaker.SetClip(s.clip);
        speaker.SetVolume(s.volume);
        speaker.SetPitch(s.pitch);
        s.playedAt = backend->DeviceTime();
        speaker.Play();
        EXPECT_TRUE(speaker.IsPlaying());
        ASSERT_TRUE(StepUntil([&] { return !speaker.IsPlaying(); })) << s.clip->Name() << " never ended";
        ASSERT_TRUE(WaitDevice(0.1));
    }
    Recording rec = Close();
    ASSERT_EQ(rec.rate, kRate);

    std::vector<std::pair<double, double>> spans = rec.LoudSpans();
    ASSERT_EQ(spans.size(), shots.size());
    EXPECT_LT(rec.Loudest(0, shots[0].playedAt - kWindow), kSilentRms) << "sound before the first play";
    EXPECT_GE(shots[0].playedAt, 0.1);
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(shots[i].clip->Name() + " #" + std::to_string(i));
        // The device starts a clip in its next mixing period after the call.
        EXPECT_GE(spans[i].first, shots[i].playedAt - kWindow);
        EXPECT_LT(spans[i].first, shots[i].playedAt + 0.1);
        EXPECT_NEAR(spans[i].second - spans[i].first, shots[i].seconds, 0.03);
        if (i + 1 < shots.size()) {
            EXPECT_LT(rec.Loudest(spans[i].second + kWindow, spans[i + 1].first - kWindow), kSilentRms);
        }
    }
    auto inner = [&](int i, int channel) {
        return rec.Rms(channel, spans[i].first + 0.02, spans[i].second - 0.02);
    };
    // A mono clip sits in the middle; a quarter of the volume is a quarter of the amplitude.
    EXPECT_NEAR(inner(0, 0), inner(0, 1), 0.01);
    EXPECT_NEAR(inner(1, 0) / inner(0, 0), 0.25, 0.05);
    // A stereo clip keeps its channels apart.
    EXPECT_GT(inner(2, 0), kLoudRms);
    EXPECT_LT(inner(2, 1), kSilentRms);
    EXPECT_EQ(log.Count(eng::LogLevel::Warning), 0);
}

TEST_F(OpenALWaveTest, LoopingVoicePlaysOnWithNewParamsUntilStopped) {
    auto& speaker = world.CreateObject("speaker").AddComponent<eng::AudioSource>(Tone("hum", 0.1));
    speaker.SetLoop(true);
    ASSERT_TRUE(WaitDevice(0.1));
    const double start = backend->DeviceTime();
    speaker.Play();
    ASSERT_TRUE(WaitDevice(0.3));
    EXPECT_TRUE(speaker.IsPlaying()) << "a looping voice ended";
    const double quieter = backend->DeviceTime();
    speaker.SetVolume(0.25f);
    ASSERT_TRUE(WaitDevice(0.3));
    EXPECT_TRUE(speaker.IsPlaying());
    const double stopped = backend->DeviceTime();
    speaker.Stop();
    EXPECT_FALSE(speaker.IsPlaying());
    ASSERT_TRUE(WaitDevice(0.15));
    Recording rec = Close();

    std::vector<std::pair<double, double>> spans = rec.LoudSpans();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(spans[0].first, start, 0.1);
    EXPECT_NEAR(spans[0].second, stopped, 0.1);
    const double loud = rec.Rms(0, spans[0].first + 0.03, quieter - 0.03);
    const double soft = rec.Rms(0, quieter + 0.1, stopped - 0.03);
    EXPECT_GT(loud, kLoudRms);
    EXPECT_NEAR(soft / loud, 0.25, 0.05);
    EXPECT_LT(rec.Loudest(spans[0].second + kWindow, 1e9), kSilentRms) << "sound after Stop";
}

TEST_F(OpenALWaveTest, OneBufferPerLiveClipSharedByVoices) {
    eng::ClipPtr a = Tone("a", 0.05), b = Tone("b", 0.05);
    eng::VoiceId v1 = backend->CreateVoice(), v2 = backend->CreateVoice();
    ASSERT_NE(v1, eng::kNoVoice);
    ASSERT_NE(v2, v1);
    backend->Play(v1, a, {});
    backend->Play(v2, a, {});
    EXPECT_EQ(backend->BufferCount(), 1);
    backend->Play(v2, b, {});
    EXPECT_EQ(backend->BufferCount(), 2);

    // The voices keep their clips alive while they hold them; once both are stopped and the
    // caller lets go, the buffers go with the next update.
    a.reset();
    world.Step(kFrame);
    EXPECT_EQ(backend->BufferCount(), 2);
    backend->Stop(v1);
    backend->DestroyVoice(v2);
    world.Step(kFrame);
    EXPECT_EQ(backend->BufferCount(), 1) << "b is still held by the test";
    b.reset();
    world.Step(kFrame);
    EXPECT_EQ(backend->BufferCount(), 0);
    EXPECT_EQ(backend->VoiceCount(), 1);
}

TEST_F(OpenALWaveTest, BadIdsAndClipsAreIgnored) {
    eng::LogCapture log;
    eng::VoiceId v = backend->CreateVoice();
    const eng::VoiceId unknown = v + 100;
    backend->Play(unknown, Tone("x", 0.05), {});
    backend->SetParams(unknown, {0.5f, 2.0f, true});
    backend->Stop(unknown);
    backend->DestroyVoice(unknown);
    EXPECT_FALSE(backend->IsPlaying(unknown));

    backend->Play(v, nullptr, {});
    EXPECT_FALSE(backend->IsPlaying(v));
    backend->Play(v, eng::AudioClip::FromFloat("empty", kRate, 1, {}), {});
    EXPECT_FALSE(backend->IsPlaying(v));
    // Values that callers should have clamped do not reach OpenAL as errors.
    backend->Play(v, Tone("y", 0.05), {std::nanf(""), -1.0f, false});
    EXPECT_TRUE(backend->IsPlaying(v));
    backend->SetParams(v, {5.0f, 0.0f, false});
    EXPECT_TRUE(backend->IsPlaying(v));
    EXPECT_EQ(backend->BufferCount(), 1);
    EXPECT_EQ(log.Count(eng::LogLevel::Warning), 0);
    // Destroying the voice and then its id again is harmless.
    backend->DestroyVoice(v);
    backend->DestroyVoice(v);
    EXPECT_FALSE(backend->IsPlaying(v));
}

TEST(OpenALAudioBackend, MissingDeviceLogsOnceAndKeepsTimeSilently) {
    eng::LogCapture log;
    eng::World world;
    auto b = std::make_unique<eng::OpenALAudioBackend>("No Such Device 7f3a");
    eng::OpenALAudioBackend* backend = b.get();
    EXPECT_TRUE(backend->IsSilent());
    EXPECT_EQ(backend->DeviceTime(), 0);
    world.System<eng::AudioSystem>().InstallBackend(std::move(b));
    EXPECT_EQ(log.Count(eng::LogLevel::Warning, "cannot open the audio device \"No Such Device 7f3a\""), 1);
    EXPECT_EQ(log.Lines().size(), 1u);

    // The game goes on as if it were heard: a 0.25 s clip plays for 15 frames of real time.
    auto& speaker = world.CreateObject("speaker").AddComponent<eng::AudioSource>(Tone("pop", 0.25));
    speaker.Play();
    EXPECT_TRUE(speaker.IsPlaying());
    int frames = 0;
    while (speaker.IsPlaying() && frames < 100) {
        world.Step(kFrame);
        ++frames;
    }
    EXPECT_EQ(frames, 15);
    speaker.SetLoop(true);
    speaker.Play();
    for (int i = 0; i < 60; ++i) world.Step(kFrame);
    EXPECT_TRUE(speaker.IsPlaying());
    speaker.Stop();
    EXPECT_FALSE(speaker.IsPlaying());
    EXPECT_EQ(backend->BufferCount(), 0);
    EXPECT_EQ(log.Lines().size(), 1u) << "the missing device is reported once";
}

}  // namespace
