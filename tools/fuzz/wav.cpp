// A WAV file that takes a recipe's place.
#include <span>

#include "engine/audio/WavFile.h"
#include "tools/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const eng::WavReadResult r = eng::ReadWav(std::span<const uint8_t>(data, size), "clip");
    fuzz::Check((r.clip != nullptr) != !r.error.empty() || r.clip != nullptr);
    return 0;
}
