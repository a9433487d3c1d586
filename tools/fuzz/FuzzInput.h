// What the fuzz targets share: the input as a file, for readers that take a path, and a quiet
// log (every damaged input is reported, which at thousands of runs a second is only noise).
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace fuzz {

// A folder of this process's own under the temporary folder, made once.
inline const std::filesystem::path& Folder() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("bt_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Writes the input to `name` in the folder and returns its path.
inline std::filesystem::path AsFile(const uint8_t* data, size_t size, const std::string& name) {
    const auto path = Folder() / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), long(size));
    return path;
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline void Quiet() {
    static const bool once = [] {
        eng::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)once;
}

// A property the reader promised does not hold: a crash libFuzzer keeps.
inline void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace fuzz
