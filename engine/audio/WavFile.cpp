// WAV reading and writing.
#include "engine/audio/WavFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/FileRead.h"

namespace eng {

namespace {

// Converts between WAV bytes and audio clips. ReadWav walks the chunks once, noting the format and
// where the samples lie, and judges them only after the walk, so the chunks may come in either
// order; then it decodes the samples byte by byte. ReadWavFile merely loads a file and hands its
// bytes on. EncodeWav16 writes the plain 44-byte header and the samples in one pass.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Bytes are joined by hand, so the result is little-endian on any machine and `p` needs no
// alignment.
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    // The casts come before the shifts: a top byte of 0x80 or more, shifted by 24 as an int, would
    // overflow.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// Compares four bytes with no terminator; the caller must know that four are there.
bool Tag(const uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

WavReadResult Fail(std::string why) {
    return {nullptr, std::move(why)};
}

struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
};

}  // namespace

WavReadResult ReadWav(std::span<const uint8_t> bytes, std::string clipName) {
    const size_t n = bytes.size();
    const uint8_t* b = bytes.data();
    if (n < 12 || !Tag(b, "RIFF") || !Tag(b + 8, "WAVE")) return Fail("not a RIFF/WAVE file");

    Format fmt;
    bool haveFormat = false;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    // The RIFF size is often wrong in the wild; the chunks themselves are what we check.
    size_t pos = 12;
    while (pos + 8 <= n) {
        const uint8_t* chunk = b + pos;
        size_t size = U32(chunk + 4);
        size_t body = pos + 8;
        // `body` is at most `n` here, so the subtraction cannot wrap, while `body + size` could
        // where size_t has 32 bits.
        if (size > n - body) {
            if (Tag(chunk, "data")) return Fail("the data chunk runs past the end of the file (truncated?)");
            return Fail("a chunk runs past the end of the file (truncated?)");
        }
        if (Tag(chunk, "fmt ")) {
            if (size < 16) return Fail("the format chunk is too short");
            const uint8_t* f = b + body;
            fmt = {U16(f), U16(f + 2), U32(f + 4), U16(f + 12), U16(f + 14)};
            if (fmt.tag == kFormatExtensible) {
                if (size < 40) return Fail("the extensible format chunk is too short");
                fmt.tag = U16(f + 24);  // the sub-format GUID starts with the plain format tag
            }
            haveFormat = true;
        } else if (Tag(chunk, "data")) {
            // Only noted for now. With several data chunks the last one counts.
            data = b + body;
            dataSize = size;
        }
        // Chunks are padded to an even length.
        pos = body + size + (size & 1);
    }
    if (!haveFormat) return Fail("no format chunk");
    if (!data) return Fail("no data chunk");
    if (fmt.channels != 1 && fmt.channels != 2)
        return Fail(std::to_string(fmt.channels) + " channels (only mono and stereo are read)");
    if (fmt.sampleRate < 1000 || fmt.sampleRate > 384000)
        return Fail("implausible sample rate " + std::to_string(fmt.sampleRate));
    bool pcm16 = fmt.tag == kFormatPcm && fmt.bits == 16;
    bool float32 = fmt.tag == kFormatFloat && fmt.bits == 32;
    if (!pcm16 && !float32)
        return Fail("unsupported sample format (tag " + std::to_string(fmt.tag) + ", " +
                    std::to_string(fmt.bits) + "-bit; PCM 16-bit and float 32-bit are read)");
    size_t frameBytes = size_t(fmt.channels) * (fmt.bits / 8);
    if (fmt.blockAlign != frameBytes) return Fail("the block alignment does not match the sample format");
    // Rounds down: 10 bytes of 16-bit stereo hold 2 frames of 4 bytes, and the last 2 bytes are
    // dropped.
    size_t frames = dataSize / frameBytes;
    if (frames == 0) return Fail("no samples");

    size_t count = frames * fmt.channels;
    if (pcm16) {
        std::vector<int16_t> s(count);
        for (size_t i = 0; i < count; ++i) s[i] = int16_t(U16(data + 2 * i));
        return {AudioClip::FromInt16(std::move(clipName), int(fmt.sampleRate), fmt.channels, std::move(s)),
                {}};
    }
    std::vector<float> s(count);
    for (size_t i = 0; i < count; ++i) {
        // The bit pattern is copied into the float; a cast would convert the integer's value
        // instead.
        uint32_t bits = U32(data + 4 * i);
        std::memcpy(&s[i], &bits, 4);
    }
    return {AudioClip::FromFloat(std::move(clipName), int(fmt.sampleRate), fmt.channels, std::move(s)), {}};
}

WavReadResult ReadWavFile(const std::filesystem::path& file, std::string clipName) {
    std::string data, why;
    if (!ReadRegularFile(file, data, why, kMaxBinaryFileBytes)) return Fail(why);
    std::vector<uint8_t> bytes(data.begin(), data.end());
    return ReadWav(bytes, std::move(clipName));
}

std::vector<uint8_t> EncodeWav16(const AudioClip& clip) {
    std::vector<int16_t> samples = clip.ToInt16();
    uint32_t channels = uint32_t(clip.Channels());
    uint32_t rate = uint32_t(clip.SampleRate());
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    // Byte by byte: a range insert here draws a false -Wstringop-overflow from GCC 12.
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i]));
    };
    auto u16 = [&](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    tag("RIFF");
    // Counts what follows these first 8 bytes: 4 for WAVE, 24 for the format chunk, 8 for the data
    // header, then the samples. 100 stereo frames are 400 data bytes, so 436 here and 444 for the
    // whole file.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(kFormatPcm);
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(channels * 2);
    u16(16);
    tag("data");
    u32(dataBytes);
    // Two bytes a sample keep the chunk even, so no padding byte has to follow.
    for (int16_t s : samples) u16(uint16_t(s));
    return out;
}

}  // namespace eng
