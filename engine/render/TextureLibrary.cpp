// The texture registry: names, ids, built-ins and files.
#include "engine/render/TextureLibrary.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"

namespace eng {

// Keeps RGBA8 pictures in one vector and hands out ids that are positions in it plus one, so an
// entry is never removed or moved to another place. Names are resolved by a linear search; every
// new or replaced picture goes through Put, which resets the entry's state and raises its
// revision. Entries with a painter may hold no pixels: Lookup paints them on demand, ReleasePixels
// empties them again and Peek shows them as they are. Unreadable or malformed pictures end as the
// checkered fallback, except where a folder file would have replaced an existing name.
Image::Image(int w, int h, const Rgba& fill) : width(w > 0 ? w : 0), height(h > 0 ? h : 0) {
    pixels.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) SetPixel(x, y, fill);
}

// Outside the image this reads as clear rather than failing. Rows are packed without padding, four
// bytes to a texel: in an image 4 wide, texel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
Rgba Image::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Rgba::Clear();
    const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return Rgba::FromBytes(p[0], p[1], p[2], p[3]);
}

void Image::SetPixel(int x, int y, const Rgba& c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    // Adding 0.5 before the cast rounds to the nearest byte instead of cutting down: 0.5 becomes
    // 127.5 + 0.5 = 128. The clamp keeps values above 1 from overflowing the byte.
    auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    p[0] = byte(c.r);
    p[1] = byte(c.g);
    p[2] = byte(c.b);
    p[3] = byte(c.a);
}

TextureLibrary::TextureLibrary(World&) {
    using namespace ProceduralTextures;
    // The fallback, the white square and the track are made at once, the others on first look-up.
    // Get answers unknown names with this id, so it is set before anything else.
    _fallback = Put(Textures::kFallback, MakeFallbackImage(), TextureWrap::Repeat, true);
    Put(Textures::kWhite, Solid(4, Rgba::White()), TextureWrap::Clamp, false);
    // The rest are painted when first drawn: a scene shows only some of them.
    AddPaintedOnUse(Textures::kBall, [] { return Ball(128); });
    AddPaintedOnUse(
        Textures::kDots, [] { return Dots(64, 32); }, TextureWrap::Repeat);
    AddPaintedOnUse(
        Textures::kRainbow, [] { return Rainbow(256, 8); }, TextureWrap::Repeat);
    AddPaintedOnUse(Textures::kParticle, [] { return SoftSpot(64); });
    AddPaintedOnUse(Textures::kSpark, [] { return Spark(64); });
    AddPaintedOnUse(Textures::kBurst, [] { return Burst(128, 10); });
    AddPaintedOnUse(Textures::kHand, [] { return Hand(128); });
    AddPaintedOnUse(Textures::kStar, [] { return Star(128); });
    AddPaintedOnUse(Textures::kRing, [] { return Ring(128, 0.12f); });
    // The track is read texel by texel: a texel or two to each pixel of its strip on a phone.
    Add(Textures::kTrack, TrackCrossSection(128, 128), TextureWrap::Repeat, true);
    AddPaintedOnUse(Textures::kGradient, [] { return VerticalRamp(8, 256, 0.45f); });
}

TextureId TextureLibrary::Find(std::string_view name) const {
    for (size_t i = 0; i < _textures.size(); ++i)
        if (_textures[i].name == name) return TextureId{uint32_t(i + 1)};
    return {};
}

TextureId TextureLibrary::Get(std::string_view name) const {
    TextureId id = Find(name);
    if (id) return id;
    Log::Warning("TextureLibrary: no texture named '" + std::string(name) + "'; using the fallback");
    return _fallback;
}

// Gives null for id 0 or one past the end. Empty pixels together with a painter are the sign to
// paint, so a const look-up can still do heavy work. The pointer leads into the vector: adding a
// new name may move the entries, so don't hold it across an Add or Load.
const Texture* TextureLibrary::Lookup(TextureId id) const {
    if (!id || id.value > _textures.size()) return nullptr;
    Texture& t = _textures[id.value - 1];
    if (t.paint && t.image.pixels.empty()) PaintNow(t);
    return &t;
}

const Texture* TextureLibrary::Peek(TextureId id) const {
    if (!id || id.value > _textures.size()) return nullptr;
    return &_textures[id.value - 1];
}

void TextureLibrary::ReleasePixels(TextureId id) const {
    if (!id || id.value > _textures.size()) return;
    Texture& t = _textures[id.value - 1];
    // Swapping with an empty temporary frees the memory, which clear() would keep reserved. Only
    // entries with a painter may lose their pixels, since nothing could bring the others back.
    if (t.paint) std::vector<uint8_t>().swap(t.image.pixels);
}

namespace {

void WarnUnusable(std::string_view name, const Image& image) {
    Log::Warning("TextureLibrary: image for '" + std::string(name) + "' is empty or malformed (" +
                 std::to_string(image.width) + "x" + std::to_string(image.height) + "); using the fallback");
}

}  // namespace

// The revision stays the same, because a repaint is meant to give the same picture and needs no
// new upload.
void TextureLibrary::PaintNow(Texture& t) {
    Image image = t.paint();
    if (image.Valid()) {
        t.image = std::move(image);
        return;
    }
    // Dropping the painter makes the failure final: the fallback is then an ordinary picture that
    // ReleasePixels leaves alone, and the warning is not repeated at each look-up.
    t.paint = nullptr;
    WarnUnusable(t.name, image);
    t.image = MakeFallbackImage();
    t.wrap = TextureWrap::Repeat;
    t.isFallback = true;
}

TextureId TextureLibrary::AddPaintedOnUse(std::string_view name, std::function<Image()> paint,
                                          TextureWrap wrap) {
    TextureId id = Put(name, Image{}, wrap, false);
    // Set after Put, which clears any painter the name had before.
    _textures[id.value - 1].paint = std::move(paint);
    return id;
}

TextureId TextureLibrary::AddRepaintable(std::string_view name, int width, int height,
                                         std::function<Image()> paint, TextureWrap wrap) {
    TextureId id = Put(name, Image{}, wrap, false);
    Texture& t = _textures[id.value - 1];
    // The size is filled in while the pixels stay empty, so Peek can report it before the first
    // painting.
    t.image.width = width;
    t.image.height = height;
    t.paint = std::move(paint);
    t.cheapToPaint = true;
    return id;
}

// A replaced name keeps its id but none of its old flags. A painter left over from the earlier
// picture would otherwise let ReleasePixels drop the new pixels and the next look-up paint the old
// picture. A new entry starts at revision 0 and leaves here at 1; its first replacement makes that
// 2.
TextureId TextureLibrary::Put(std::string_view name, Image image, TextureWrap wrap, bool isFallback) {
    TextureId id = Find(name);
    if (!id) {
        _textures.push_back(Texture{std::string(name), {}, wrap, 0, false});
        // Taken after the push, so the first texture gets id 1 and 0 stays free to mean none.
        id = TextureId{uint32_t(_textures.size())};
    }
    Texture& t = _textures[id.value - 1];
    t.image = std::move(image);
    t.wrap = wrap;
    t.isFallback = isFallback;
    t.paint = nullptr;
    t.cheapToPaint = false;
    t.fine = false;
    ++t.revision;
    return id;
}

TextureId TextureLibrary::Add(std::string_view name, Image image, TextureWrap wrap, bool fine) {
    if (!image.Valid()) {
        WarnUnusable(name, image);
        return Put(name, MakeFallbackImage(), TextureWrap::Repeat, true);
    }
    const TextureId id = Put(name, std::move(image), wrap, false);
    // Put has just reset this flag, so it must be set afterwards.
    _textures[id.value - 1].fine = fine;
    return id;
}

TextureId TextureLibrary::Load(std::string_view name, const std::filesystem::path& file, TextureWrap wrap) {
    Image image;
    std::string error;
    if (!ReadImageFile(file, image, error)) {
        Log::Error("TextureLibrary: cannot read " + file.string() + ": " + error + "; '" + std::string(name) +
                   "' shows the fallback");
        return Put(name, MakeFallbackImage(), TextureWrap::Repeat, true);
    }
    return Put(name, std::move(image), wrap, false);
}

// Each file stands alone: one that cannot be read is logged and left out of the count, and the
// rest still load. When two files share a stem, such as ball.jpg and ball.png, the later in sorted
// order wins.
int TextureLibrary::LoadFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return 0;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        std::string ext = entry.path().extension().string();
        // Lower-casing lets "BALL.PNG" through. The lambda takes an unsigned char because tolower
        // is undefined for negative values.
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp" || ext == ".tga")
            files.push_back(entry.path());
    }
    // Directory order differs between file systems; sorted, a run is the same everywhere.
    std::sort(files.begin(), files.end());
    int read = 0;
    for (const auto& file : files) {
        std::string name = file.stem().string();
        // Looked up before the read, since it decides both the wrap mode on success and which
        // picture the name shows on failure.
        TextureId existing = Find(name);
        Image image;
        std::string error;
        if (ReadImageFile(file, image, error)) {
            // A texture of a repeating built-in repeats too: the dots and the rainbow scroll.
            TextureWrap wrap = existing ? _textures[existing.value - 1].wrap : TextureWrap::Clamp;
            Put(name, std::move(image), wrap, false);
            ++read;
        } else if (existing) {
            Log::Error("TextureLibrary: cannot read " + file.string() + ": " + error +
                       "; keeping the built-in '" + name + "'");
        } else {
            Log::Error("TextureLibrary: cannot read " + file.string() + ": " + error + "; '" + name +
                       "' shows the fallback");
            Put(name, MakeFallbackImage(), TextureWrap::Repeat, true);
        }
    }
    return read;
}

Image TextureLibrary::MakeFallbackImage() {
    return ProceduralTextures::Checker(32, 8, Rgba(1, 0, 1, 1), Rgba::White());
}

}  // namespace eng
