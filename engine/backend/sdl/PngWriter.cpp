// PNG files of rendered frames, through stb_image_write (compiled here, static).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <cstring>
#include <vector>

#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/core/Log.h"

namespace eng {

bool WritePng(const std::filesystem::path& file, const Image& image) {
    if (!image.Valid()) {
        Log::Error("Screenshot: no picture to write to " + file.string());
        return false;
    }
    // PNG rows run top down; ours bottom up.
    size_t row = size_t(image.width) * 4;
    std::vector<uint8_t> flipped(image.pixels.size());
    // With a height of 3, row 0 goes to row 2 and row 1 stays; the caller's image is left as it
    // was.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(&flipped[size_t(image.height - 1 - y) * row], &image.pixels[size_t(y) * row], row);
    // With an error code create_directories does not throw; a folder that could not be made shows
    // up as a failed write below.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // The 4 is RGBA's channels; row is the stride in bytes, without padding.
    if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, flipped.data(), int(row))) {
        Log::Error("Screenshot: cannot write " + file.string());
        return false;
    }
    return true;
}

}  // namespace eng
