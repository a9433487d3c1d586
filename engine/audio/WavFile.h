// WAV files: reading RIFF/WAVE data (PCM 16-bit or IEEE float 32-bit, mono or stereo, also in
// the extensible header form) into an AudioClip, and writing a clip as 16-bit PCM.
//
// Reading never throws and never trusts the header: every chunk is checked against the bytes
// actually present, and a file that cannot be used comes back with a one-line reason for the
// log. Unknown chunks (LIST, cue, fact ...) are skipped; a partial last frame is dropped.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng {

struct WavReadResult {
    ClipPtr clip;       // null when the data cannot be used
    std::string error;  // why, when clip is null
};

WavReadResult ReadWav(std::span<const uint8_t> bytes, std::string clipName);
WavReadResult ReadWavFile(const std::filesystem::path& file, std::string clipName);

// The clip as a 16-bit PCM WAV file image.
std::vector<uint8_t> EncodeWav16(const AudioClip& clip);

}  // namespace eng
