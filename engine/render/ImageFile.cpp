// Image files through stb_image. Its implementation is compiled here and kept static, so no
// other module's copy of the library can clash with it.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/FileRead.h"
#include "engine/render/TextureLibrary.h"

namespace eng {

bool TextureLibrary::ReadImageFile(const std::filesystem::path& file, Image& out, std::string& error) {
    std::string contents, why;
    if (!ReadRegularFile(file, contents, why, kMaxBinaryFileBytes)) {
        error = "file " + why;
        return false;
    }
    std::vector<unsigned char> bytes(contents.begin(), contents.end());
    if (bytes.empty()) {
        error = "file is empty";
        return false;
    }
    if (bytes.size() > size_t(INT32_MAX)) {
        error = "file is too large";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        const char* reason = stbi_failure_reason();
        error = reason ? reason : "not an image";
        return false;
    }
    out.width = w;
    out.height = h;
    out.pixels.resize(size_t(w) * size_t(h) * 4);
    // Files store the top row first; images keep the bottom row first.
    size_t row = size_t(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(&out.pixels[size_t(h - 1 - y) * row], data + size_t(y) * row, row);
    stbi_image_free(data);
    return true;
}

}  // namespace eng
