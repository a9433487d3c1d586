#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavFile.h"
#include "engine/backend/headless/HeadlessPlatform.h"
#include "engine/backend/openal/OpenALAudioBackend.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "game/audio/SoundManager.h"
#include "game/flow/GameEventsManager.h"

namespace {

namespace fs = std::filesystem;
using Touch = eng::HeadlessPlatform::ScriptedTouch;

constexpr int kRate = 44100;
constexpr double kWindow = 0.01;

// OpenAL Soft reads its configuration once per process, before the first device opens.
struct WaveDriverConfig {
    fs::path dir, wav;
    WaveDriverConfig() {
        dir = fs::temp_directory_path() / ("bt-app-sound-" + std::to_string(::getpid()));
        fs::create_directories(dir / "data");
        wav = dir / "out.wav";
        std::ofstream(dir / "alsoft.conf")
            << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\n"
            << "frequency=" << kRate << "\n[wave]\nfile=" << wav.string() << "\n";
        ::setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
        ::unsetenv("ALSOFT_DRIVERS");
    }
    ~WaveDriverConfig() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};
const WaveDriverConfig gConfig;

// The OpenAL backend with a note of the device time at which each clip was started.
class NotingBackend final : public eng::AudioBackend {
public:
    struct Start {
        std::string clip;
        double at;
    };
    eng::OpenALAudioBackend al;
    std::vector<Start> starts;

    eng::VoiceId CreateVoice() override { return al.CreateVoice(); }
    void DestroyVoice(eng::VoiceId v) override { al.DestroyVoice(v); }
    void Play(eng::VoiceId v, const eng::ClipPtr& clip, const eng::VoiceParams& p) override {
        if (clip) starts.push_back({clip->Name(), al.DeviceTime()});
        al.Play(v, clip, p);
    }
    void SetParams(eng::VoiceId v, const eng::VoiceParams& p) override { al.SetParams(v, p); }
    void Stop(eng::VoiceId v) override { al.Stop(v); }
    bool IsPlaying(eng::VoiceId v) const override { return al.IsPlaying(v); }
    void Update(const eng::FrameClock& clock) override { al.Update(clock); }
};

// RMS of the mixed file in windows of 10 ms, both channels together.
std::vector<double> Loudness(const fs::path& file) {
    std::vector<double> out;
    eng::WavReadResult wav = eng::ReadWavFile(file, "recording");
    EXPECT_TRUE(wav.clip) << wav.error;
    if (!wav.clip) return out;
    const eng::AudioClip& c = *wav.clip;
    const size_t per = size_t(kWindow * c.SampleRate());
    for (size_t start = 0; start + per <= c.FrameCount(); start += per) {
        double sum = 0;
        for (size_t i = start; i < start + per; ++i)
            for (int ch = 0; ch < c.Channels(); ++ch) sum += double(c.Sample(i, ch)) * c.Sample(i, ch);
        out.push_back(std::sqrt(sum / double(per * size_t(c.Channels()))));
    }
    return out;
}

double Loudest(const std::vector<double>& w, double from, double to) {
    double m = 0;
    for (size_t i = size_t(std::max(0.0, from) / kWindow); i < w.size() && double(i) * kWindow < to; ++i)
        m = std::max(m, w[i]);
    return m;
}

// A level of one bubble on a straight track; the pre-level panel goes with a tap and one shot
// is fired. The frames are paced to the device's clock so that the file shows them in time.
TEST(ProgramSound, FiredShotIsHeardInTheFileWhereBallFiredPlays) {
    std::ofstream(gConfig.dir / "line.json") << R"({"bezier": [[6, 2], [4, 2], [-2, 2], [-4, 2]]})";
    std::ofstream(gConfig.dir / "level.json")
        << R"({"goalValue": "B_2048", "startingQueue": ["B_4"], "track": "line"})";
    bt::Options o;
    o.headless = true;
    o.seed = 5;
    o.dataDir = (gConfig.dir / "data").string();
    o.levelFile = (gConfig.dir / "level.json").string();
    o.frames = 150;
    eng::HeadlessPlatform platform(1080, 1920);
    platform.Queue({3, 0, Touch::Phase::Down, {540, 960}});
    platform.Queue({4, 0, Touch::Phase::Up, {540, 960}});
    platform.Queue({60, 0, Touch::Phase::Down, {300, 1500}});
    platform.Queue({61, 0, Touch::Phase::Up, {300, 1500}});

    NotingBackend* backend = nullptr;
    double start = 0;
    bt::RunHooks hooks;
    hooks.started = [&](eng::World& world) {
        auto b = std::make_unique<NotingBackend>();
        backend = b.get();
        world.System<eng::AudioSystem>().InstallBackend(std::move(b));
        start = backend->al.DeviceTime();
        // Effects only: the music would fill the quiet before the shot.
        world.System<eng::SettingsStore>().SetInt(korvo::SoundManager::SETTINGS_AUDIO, 1);
    };
    auto waitDevice = [&](double until) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
        while (backend->al.DeviceTime() < until && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    hooks.presenting = [&](eng::World&, uint64_t frame) { waitDevice(start + double(frame) / 60.0); };
    hooks.finished = [&](eng::World& world) {
        waitDevice(backend->al.DeviceTime() + 0.4);  // let the last sounds reach the file
        ASSERT_FALSE(backend->al.IsSilent()) << "the wave writer did not open";
        std::vector<NotingBackend::Start> plays = backend->starts;
        world.System<eng::AudioSystem>().InstallBackend(nullptr);  // closes the file
        backend = nullptr;

        std::vector<double> loud = Loudness(gConfig.wav);
        ASSERT_FALSE(loud.empty());
        const NotingBackend::Start* shot = nullptr;
        for (const auto& p : plays)
            if (p.clip == "BALL_FIRED") shot = &p;
        ASSERT_TRUE(shot) << "BALL_FIRED never played";
        // Nothing else started in the 0.3 s before the shot: that stretch is quiet, and the
        // shot's own quarter second is loud.
        for (const auto& p : plays)
            EXPECT_FALSE(&p != shot && p.at > shot->at - 0.35 && p.at < shot->at)
                << p.clip << " started just before";
        EXPECT_LT(Loudest(loud, shot->at - 0.3, shot->at - 0.02), 1e-3);
        EXPECT_GT(Loudest(loud, shot->at, shot->at + 0.25), 0.02);
    };
    bt::RunSummary s;
    ASSERT_EQ(bt::RunGame(o, platform, s, hooks), 0);
    EXPECT_EQ(s.shots, 1);
    GameEventsManager::SetOutputFile({});
}

}  // namespace
