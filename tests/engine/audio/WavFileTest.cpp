/*
 * Tests the WAV reader and writer, with good files made by the encoder and odd or damaged ones put
 * together by hand. The builder appends chunks to a byte vector in call order and does no
 * checking, so a test can declare sizes that don't match the contents. Each image goes through
 * ReadWav, which returns either a clip or a null clip with an error text. The tests look at both
 * sides: format, frame count and sample values on success, the reason on failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/audio/WavFile.h"

namespace {

// Builds WAV images byte by byte, so that each damage can be made on purpose.
struct WavBuilder {
    std::vector<uint8_t> bytes;

    // Copies exactly four characters without the terminating zero, so t must have at least four;
    // this is why the tag in Fmt ends in a space.
    void Tag(const char* t) { bytes.insert(bytes.end(), t, t + 4); }
    // Low byte first, as WAV files store numbers: 0x1234 becomes 34 12. Bits above the lowest 16
    // are dropped by the casts.
    void U16(uint32_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void F32(float f) {
        uint32_t u;
        // Copies the bit pattern, which lets a NaN reach the file unconverted.
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    void Header() {
        Tag("RIFF");
        U32(0);  // writers often leave it wrong; the reader must not care
        Tag("WAVE");
    }
    void Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
        Tag("fmt ");
        U32(16);
        U16(tag);
        U16(channels);
        U32(rate);
        // Bytes per second, then bytes per frame: for 44100 Hz, 2 channels and 16 bits these are
        // 176400 and 4.
        U32(rate * channels * bits / 8);
        U16(channels * bits / 8);
        U16(bits);
    }
    // Writes only the chunk's header. The caller adds the samples, and may add fewer than size
    // says.
    void Data(uint32_t size) {
        Tag("data");
        U32(size);
    }
};

TEST(WavFile, RoundTripsPcm16MonoAndStereo) {
    for (int channels : {1, 2}) {
        // Eight samples divide evenly into 8 mono or 4 stereo frames, and both ends of the 16-bit
        // range are among them.
        std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32768, 7, -7, 123};
        auto clip = eng::AudioClip::FromInt16("x", 22050, channels, samples);
        eng::WavReadResult r = eng::ReadWav(eng::EncodeWav16(*clip), "copy");
        ASSERT_TRUE(r.clip) << r.error;
        EXPECT_EQ(r.clip->Name(), "copy");
        EXPECT_EQ(r.clip->Channels(), channels);
        EXPECT_EQ(r.clip->SampleRate(), 22050);
        EXPECT_EQ(r.clip->Format(), eng::SampleFormat::Int16);
        EXPECT_EQ(r.clip->FrameCount(), samples.size() / size_t(channels));
        std::vector<int16_t> back(r.clip->Int16Samples().begin(), r.clip->Int16Samples().end());
        EXPECT_EQ(back, samples);
    }
}

TEST(WavFile, ReadsFloatAndTheExtensibleHeaderAndSkipsOtherChunks) {
    WavBuilder w;
    w.Header();
    w.Tag("LIST");  // an odd-sized chunk: one pad byte follows
    // The size leaves out the pad byte. A reader that skipped just 3 bytes would look for the next
    // tag one byte too early.
    w.U32(3);
    w.bytes.insert(w.bytes.end(), {'a', 'b', 'c', 0});
    // WAVE_FORMAT_EXTENSIBLE with the float sub-format.
    w.Tag("fmt ");
    // 40 bytes are the 16 of the plain format, 2 for the extension's length and the 22 of the
    // extension itself.
    w.U32(40);
    w.U16(0xFFFE);
    w.U16(2);
    w.U32(48000);
    w.U32(48000 * 8);
    w.U16(8);
    w.U16(32);
    w.U16(22);
    w.U16(32);
    w.U32(3);
    w.U16(3);  // sub-format GUID: starts with the format tag
    for (int i = 0; i < 14; ++i) w.bytes.push_back(0);
    // 19 bytes at 8 per frame give 2 whole frames; the other 3 are ignored. The size is odd, so
    // the bytes added after the floats end in a pad byte.
    w.Data(4 * 4 + 3);  // two stereo frames and a partial third
    for (float f : {0.5f, -0.5f, 2.0f, std::nanf("")}) w.F32(f);
    w.bytes.insert(w.bytes.end(), {1, 2, 3, 0});

    eng::WavReadResult r = eng::ReadWav(w.bytes, "f");
    ASSERT_TRUE(r.clip) << r.error;
    EXPECT_EQ(r.clip->Format(), eng::SampleFormat::Float32);
    EXPECT_EQ(r.clip->Channels(), 2);
    EXPECT_EQ(r.clip->SampleRate(), 48000);
    ASSERT_EQ(r.clip->FrameCount(), 2u);
    EXPECT_FLOAT_EQ(r.clip->Sample(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(r.clip->Sample(0, 1), -0.5f);
    EXPECT_FLOAT_EQ(r.clip->Sample(1, 0), 1.0f);  // clamped
    EXPECT_FLOAT_EQ(r.clip->Sample(1, 1), 0.0f);  // NaN is silence
}

TEST(WavFile, RejectsDamagedOrUnsupportedDataWithAReason) {
    // The declared and the present size are separate so that a file can be cut short: the
    // truncated case promises 1000 bytes and holds 10.
    auto good = [](uint16_t tag, uint16_t channels, uint16_t bits, uint32_t dataSize, uint32_t dataPresent) {
        WavBuilder w;
        w.Header();
        w.Fmt(tag, channels, 44100, bits);
        w.Data(dataSize);
        for (uint32_t i = 0; i < dataPresent; ++i) w.bytes.push_back(0);
        return w.bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<uint8_t> noFmt;
    {
        WavBuilder w;
        w.Header();
        w.Data(4);
        w.U32(0);
        noFmt = w.bytes;
    }
    std::vector<uint8_t> badAlign = good(1, 2, 16, 8, 8);
    // Skips the 12-byte file header, the chunk's 8-byte header and the 12 bytes of format tag,
    // channels, rate and byte rate, which lands on the low byte of the block alignment.
    badAlign[12 + 8 + 12] = 3;  // blockAlign of a 2-channel 16-bit file must be 4
    // Apart from the named fault the images are consistent. The six-channel one, for example,
    // holds 12 bytes, exactly one 16-bit frame, so no other check should reject it first.
    const Case cases[] = {
        {"empty", {}, "not a RIFF/WAVE file"},
        {"not riff", {'J', 'U', 'N', 'K', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF/WAVE file"},
        {"truncated data", good(1, 1, 16, 1000, 10), "the data chunk runs past the end"},
        {"no format", noFmt, "no format chunk"},
        {"no data",
         [] {
             WavBuilder w;
             w.Header();
             w.Fmt(1, 1, 44100, 16);
             return w.bytes;
         }(),
         "no data chunk"},
        {"six channels", good(1, 6, 16, 12, 12), "6 channels"},
        {"24-bit", good(1, 1, 24, 6, 6), "unsupported sample format"},
        {"8-bit", good(1, 1, 8, 6, 6), "unsupported sample format"},
        {"no samples", good(1, 1, 16, 0, 0), "no samples"},
        {"bad block align", badAlign, "block alignment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::WavReadResult r = eng::ReadWav(c.bytes, "x");
        EXPECT_EQ(r.clip, nullptr);
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    }
}

TEST(WavFile, AMissingFileIsAnErrorNotACrash) {
    eng::WavReadResult r = eng::ReadWavFile("/nonexistent/dir/x.wav", "x");
    EXPECT_EQ(r.clip, nullptr);
    // rfind with position 0 matches only at the start, so the error must begin with these words;
    // more text may follow.
    EXPECT_EQ(r.error.rfind("cannot be opened", 0), 0u) << r.error;
}

}  // namespace
