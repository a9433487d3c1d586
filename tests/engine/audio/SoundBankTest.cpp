/*
 * Checks which source a sound bank picks for each name and what it logs about the choice. Each
 * test writes a recipe file and perhaps some WAV files into its own temporary folder, has the bank
 * load that folder, and then asks for origins and clips. A readable WAV wins over a recipe, a
 * recipe stands in for a damaged WAV, and silence is what remains when neither can be used. The
 * folder must be filled before LoadContent is called, since that is when recipes are synthesised
 * and files read.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/SoundBank.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;

class SoundBankTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name make the folder unique, so tests run in parallel
        // processes don't overwrite each other's files. Removing it first clears what an
        // interrupted run with the same id may have left.
        dir = fs::temp_directory_path() /
              ("bt-soundbank-" + std::to_string(::getpid()) + "-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "sounds");
    }
    void TearDown() override { fs::remove_all(dir); }

    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a bank reads it.
    void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    void WriteBytes(const fs::path& p, const std::vector<uint8_t>& b) {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    // POP is sound and BAD has an unknown waveform. At 8000 Hz the 0.1 s of POP make 800 frames,
    // which tells the recipe apart from the 100-frame WAV.
    void WriteRecipes() {
        WriteText(dir / "sounds.json", R"({"sampleRate": 8000, "sounds": {
            "POP": {"layers": [{"wave": "sine", "freq": 600, "duration": 0.1}]},
            "BAD": {"layers": [{"wave": "hum", "freq": 600, "duration": 0.1}]}}})");
    }
    std::vector<uint8_t> StereoWav() {
        // 200 interleaved samples over two channels make 100 frames.
        return eng::EncodeWav16(*eng::AudioClip::FromInt16("w", 11025, 2, std::vector<int16_t>(200, 1000)));
    }

    fs::path dir;
};

TEST_F(SoundBankTest, RecipesAreSynthesisedAtLoad) {
    WriteRecipes();
    eng::SoundBank bank;
    bank.LoadContent(dir);
    EXPECT_EQ(bank.SampleRate(), 8000);
    EXPECT_EQ(bank.Origin("POP"), eng::ClipOrigin::Recipe);
    EXPECT_EQ(bank.Clip("POP")->Name(), "POP");
    EXPECT_EQ(bank.Clip("POP")->FrameCount(), 800u);
    EXPECT_GT(bank.Clip("POP")->Peak(), 0.5f);
}

TEST_F(SoundBankTest, AWavFileTakesTheRecipesPlace) {
    WriteRecipes();
    WriteBytes(dir / "sounds" / "POP.wav", StereoWav());
    eng::LogCapture cap;
    eng::SoundBank bank;
    bank.LoadContent(dir);
    EXPECT_EQ(bank.Origin("POP"), eng::ClipOrigin::Wav);
    eng::ClipPtr clip = bank.Clip("POP");
    // The name comes from the file, not from the w that the clip had when it was encoded.
    EXPECT_EQ(clip->Name(), "POP");
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->SampleRate(), 11025);
    EXPECT_EQ(clip->FrameCount(), 100u);
    EXPECT_EQ(cap.Count(eng::LogLevel::Info, "POP.wav: WAV loaded for \"POP\" (stereo, 16-bit, 11025 Hz"), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Info, "in place of its recipe"), 1);
}

TEST_F(SoundBankTest, ADamagedWavIsLoggedAndTheRecipeUsed) {
    WriteRecipes();
    std::vector<uint8_t> wav = StereoWav();
    // The data chunk still promises 400 bytes, but only about half of them are left.
    wav.resize(wav.size() / 2);  // cut off mid-data
    WriteBytes(dir / "sounds" / "POP.wav", wav);
    WriteBytes(dir / "sounds" / "BAD.wav", {'n', 'o', 'p', 'e'});
    eng::LogCapture cap;
    eng::SoundBank bank;
    bank.LoadContent(dir);
    EXPECT_EQ(bank.Origin("POP"), eng::ClipOrigin::Recipe);
    EXPECT_EQ(bank.Clip("POP")->FrameCount(), 800u);
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "POP.wav: damaged WAV (the data chunk runs past the end"), 1);
    // The count is 1 because this wording belongs to POP alone; BAD has nothing to fall back on
    // and gets the message checked below.
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "using the recipe instead"), 1);
    // No usable recipe and no usable WAV: silence, said so.
    EXPECT_EQ(bank.Origin("BAD"), eng::ClipOrigin::Silent);
    EXPECT_EQ(
        cap.Count(eng::LogLevel::Warning, "BAD.wav: damaged WAV (not a RIFF/WAVE file); no recipe either"),
        1);
}

TEST_F(SoundBankTest, AWavRescuesABrokenRecipeAndAWavAloneJoins) {
    WriteRecipes();
    WriteBytes(dir / "sounds" / "BAD.wav", StereoWav());
    WriteBytes(dir / "sounds" / "EXTRA.wav", StereoWav());
    eng::SoundBank bank;
    bank.LoadContent(dir);
    EXPECT_EQ(bank.Origin("BAD"), eng::ClipOrigin::Wav);
    EXPECT_EQ(bank.Origin("EXTRA"), eng::ClipOrigin::Wav);
    // EXTRA has no recipe and is listed all the same, and the names come in alphabetical order.
    EXPECT_EQ(bank.Names(), (std::vector<std::string>{"BAD", "EXTRA", "POP"}));
}

TEST_F(SoundBankTest, BrokenMissingOrUnknownSoundsAreSilentAndLogged) {
    WriteRecipes();
    eng::LogCapture cap;
    eng::SoundBank bank;
    bank.LoadContent(dir);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "sounds.BAD.layers[0].wave: unknown waveform \"hum\""), 1);
    EXPECT_EQ(bank.Origin("BAD"), eng::ClipOrigin::Silent);
    EXPECT_EQ(bank.Clip("BAD")->Peak(), 0.0f);
    EXPECT_GT(bank.Clip("BAD")->FrameCount(), 0u);

    eng::ClipPtr ghost = bank.Clip("GHOST");
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->Peak(), 0.0f);
    EXPECT_EQ(bank.Clip("GHOST"), ghost);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "sounds.GHOST: no recipe and no WAV file"), 1);  // once
    EXPECT_FALSE(bank.Has("GHOST"));

    eng::SoundBank none;
    // With neither file nor folder the bank remains usable: it logs the missing recipe file, lists
    // no names and hands out silence.
    none.Load(dir / "missing.json", dir / "no-such-folder");
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "missing.json: cannot be opened"), 1);
    EXPECT_TRUE(none.Names().empty());
    EXPECT_EQ(none.Clip("POP")->Peak(), 0.0f);
}

}  // namespace
