// Whole-file writes that a crash cannot tear: write a temporary file in the same folder,
// flush it to the disk, then rename it over the target (and flush the folder entry).
// POSIX calls only, so it works the same on desktop, Android and the web's file system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

// The temporary file that WriteFileAtomically uses for `target` ("<target>.tmp").
std::filesystem::path AtomicTempPath(const std::filesystem::path& target);

// Creates missing parent folders. On failure returns false with a reason in `error`; the
// target is then untouched and no temporary file is left behind.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view contents, std::string& error);

}  // namespace eng
