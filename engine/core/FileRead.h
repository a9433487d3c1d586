// Whole-file reads of data from outside (content, recordings, fonts, sounds, images) that
// cannot hang or exhaust memory: only a regular file is read, and only up to a size. A FIFO
// or a device where a file is expected would block the frame forever or never end.
// POSIX calls only, so it works the same on desktop, Android and the web's file system.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace eng {

// Bounds by kind of file; far above anything shipped.
inline constexpr std::uintmax_t kMaxTextFileBytes = 16u << 20;    // JSON content, recordings' lines
inline constexpr std::uintmax_t kMaxBinaryFileBytes = 64u << 20;  // fonts, sounds, images

// Reads all of `file` into `out`. False, with `error` saying why ("is not a regular file",
// "is too large (N bytes; at most M)", "cannot be opened: …", "cannot be read: …"), when it
// is missing, not a regular file, larger than `maxBytes` or fails to read.
bool ReadRegularFile(const std::filesystem::path& file, std::string& out, std::string& error,
                     std::uintmax_t maxBytes = kMaxTextFileBytes);

// The same, for a file several parts read whole and keep (a font's file, read by the text of
// the interface and by the renderer's): while one reader holds the bytes, another reading the
// same path gets those bytes instead of a second copy. Null, with `error` set, on failure.
std::shared_ptr<const std::string> ReadSharedFile(const std::filesystem::path& file, std::string& error,
                                                  std::uintmax_t maxBytes = kMaxBinaryFileBytes);

}  // namespace eng
