#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/Log.h"
#include "game/audio/SoundContent.h"

namespace {

using korvo::SoundClipId;

std::filesystem::path ContentDir() {
    const char* dir = std::getenv("BT_CONTENT_DIR");
    return dir ? dir : "content";
}

TEST(SoundContent, EveryIdHasAnAudibleCleanClipFromTheGamesRecipes) {
    eng::LogCapture cap;
    auto list = korvo::LoadSoundList(ContentDir());
    for (const auto& line : cap.Lines())
        ADD_FAILURE() << eng::LogLevelName(line.level) << ": " << line.message;
    ASSERT_EQ(list.size(), size_t(korvo::kSoundClipIdCount));
    for (const auto& e : list) {
        SCOPED_TRACE(korvo::SoundClipIdName(e.clipId));
        ASSERT_TRUE(e.clip);
        EXPECT_EQ(e.clip->Name(), korvo::SoundClipIdName(e.clipId));
        EXPECT_GT(e.clip->Peak(), 0.2f);
        EXPECT_LE(e.clip->Peak(), 0.99f);
        // Effects are short; the music is a loop of some bars.
        if (e.clipId == SoundClipId::MUSIC) {
            EXPECT_GT(e.clip->Duration(), 4.0);
        } else {
            EXPECT_LT(e.clip->Duration(), 3.0);
            // No click at the end of an effect: it has faded out.
            EXPECT_LT(std::fabs(e.clip->Sample(e.clip->FrameCount() - 1, 0)), 0.02f);
        }
    }
}

TEST(SoundContent, WithoutContentEveryIdIsSilentAndTheGameGoesOn) {
    eng::LogCapture cap;
    auto list = korvo::LoadSoundList("/nonexistent/content");
    ASSERT_EQ(list.size(), size_t(korvo::kSoundClipIdCount));
    for (const auto& e : list) {
        ASSERT_TRUE(e.clip);
        EXPECT_EQ(e.clip->Peak(), 0.0f);
    }
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "sounds.json: cannot be opened"), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "sounds.MATCH: no recipe and no WAV file"), 1);
}

// Made on a worker thread, the list is the same and its log lines come out when it is taken.
TEST(SoundContent, ABackgroundListMatchesAndLogsWhenTaken) {
    for (const std::filesystem::path& dir : {ContentDir(), std::filesystem::path("/nonexistent/content")}) {
        SCOPED_TRACE(dir.string());
        std::vector<std::string> expectedLog;
        std::vector<korvo::SoundClipEntry> expected;
        {
            eng::LogCapture direct;
            expected = korvo::LoadSoundList(dir);
            for (const auto& line : direct.Lines()) expectedLog.push_back(line.message);
        }
        eng::LogCapture cap;
        auto pending = korvo::SoundListInBackground(dir);
        EXPECT_TRUE(cap.Lines().empty());
        const auto list = pending();
        ASSERT_EQ(list.size(), expected.size());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].clipId, expected[i].clipId);
            EXPECT_EQ(list[i].clip->FrameCount(), expected[i].clip->FrameCount());
            EXPECT_EQ(list[i].clip->Peak(), expected[i].clip->Peak());
        }
        std::vector<std::string> log;
        for (const auto& line : cap.Lines()) log.push_back(line.message);
        EXPECT_EQ(log, expectedLog);
    }
}

// A list begun ahead goes to the first taker of its own folder and to no other; begun again,
// the newer one replaces it.
TEST(SoundContent, AListMadeAheadGoesToItsOwnFolder) {
    const std::filesystem::path root = std::filesystem::path(testing::TempDir()) / "bt-sounds-ahead";
    auto folder = [&](const char* name, double seconds) {
        const std::filesystem::path dir = root / name;
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "sounds.json")
            << R"({"sampleRate": 8000, "sounds": {"MATCH": {"layers": [{"wave": "sine", "freq": 440, "duration": )"
            << seconds << "}]}}}";
        return dir;
    };
    const auto shortOne = folder("short", 0.1), longOne = folder("long", 0.4);
    auto matchSeconds = [](const std::vector<korvo::SoundClipEntry>& list) {
        for (const auto& e : list)
            if (e.clipId == SoundClipId::MATCH) return e.clip->Duration();
        return -1.0;
    };
    eng::LogCapture quiet;
    korvo::MakeSoundListAhead(longOne);
    korvo::MakeSoundListAhead(shortOne);
    EXPECT_NEAR(matchSeconds(korvo::SoundListInBackground(longOne)()), 0.4, 0.01);
    EXPECT_NEAR(matchSeconds(korvo::SoundListInBackground(shortOne)()), 0.1, 0.01);
    EXPECT_NEAR(matchSeconds(korvo::SoundListInBackground(shortOne)()), 0.1, 0.01);
    std::filesystem::remove_all(root);
}

}  // namespace

namespace {
// Peak and RMS level of a clip in dB below full scale, and the share of its samples at full scale.
struct Level {
    float peakDb = -120, rmsDb = -120, clipped = 0;
};
Level Measure(const eng::AudioClip& clip) {
    double sum = 0;
    float peak = 0;
    size_t full = 0, n = 0;
    for (size_t f = 0; f < clip.FrameCount(); ++f)
        for (int c = 0; c < clip.Channels(); ++c) {
            const float s = std::fabs(clip.Sample(f, c));
            peak = std::max(peak, s);
            sum += double(s) * s;
            full += s >= 0.999f;
            ++n;
        }
    Level l;
    if (n == 0) return l;
    l.peakDb = 20 * std::log10(std::max(peak, 1e-6f));
    l.rmsDb = float(10 * std::log10(std::max(sum / double(n), 1e-12)));
    l.clipped = float(full) / float(n);
    return l;
}
}  // namespace

// Rendered from their recipes, the clips leave headroom, none clips, and the shot, heard at
// every turn, sits below the merges it leads to.
TEST(SoundContent, ClipsAreBalancedWithHeadroomAndTheShotBelowTheMerges) {
    auto list = korvo::LoadSoundList(ContentDir());
    std::map<SoundClipId, Level> levels;
    for (const auto& e : list) {
        ASSERT_TRUE(e.clip);
        levels[e.clipId] = Measure(*e.clip);
        const Level& l = levels[e.clipId];
        EXPECT_LE(l.peakDb, -1.0f) << korvo::SoundClipIdName(e.clipId) << " has no headroom: peak "
                                   << l.peakDb;
        EXPECT_EQ(l.clipped, 0.0f) << korvo::SoundClipIdName(e.clipId) << " clips";
    }
    const Level shot = levels[SoundClipId::BALL_FIRED], merge = levels[SoundClipId::MATCH];
    EXPECT_LT(shot.peakDb, merge.peakDb - 2.0f) << "shot " << shot.peakDb << " dB, merge " << merge.peakDb;
    EXPECT_LT(shot.rmsDb, merge.rmsDb - 2.0f) << "shot " << shot.rmsDb << " dB, merge " << merge.rmsDb;
}
