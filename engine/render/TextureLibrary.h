// The world's textures by name. At construction it holds the built-in textures the game
// draws with (kBall, kDots, ...), each painted when it is first looked up; LoadFolder then lets a PNG of the
// same name in content/ take a built-in's place, and Load reads any other image file. A file that is missing
// or damaged is logged with its path, and the name answers with a magenta and white stand-in (or keeps its
// built-in picture), so a renderer always has something to draw.
//
// Reached as world.System<TextureLibrary>(); it runs in no phase. Ids stay valid for the
// world's life; replacing a name's image keeps its id and raises the texture's revision.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Texture.h"

namespace eng {

namespace Textures {
inline constexpr std::string_view kWhite = "white";        // plain white, for untextured tints
inline constexpr std::string_view kBall = "ball";          // soft glossy ball, white to be tinted
inline constexpr std::string_view kDots = "dots";          // one round dot per width, for tiled lines
inline constexpr std::string_view kRainbow = "rainbow";    // horizontal rainbow strip, repeats
inline constexpr std::string_view kParticle = "particle";  // round soft spot
inline constexpr std::string_view kSpark = "spark";        // four-pointed glint
inline constexpr std::string_view kBurst = "burst";        // spiky burst icon
inline constexpr std::string_view kHand = "hand";          // pointing hand for the tutorial
inline constexpr std::string_view kStar = "star";          // five-pointed star
inline constexpr std::string_view kRing = "ring";          // thin ring
inline constexpr std::string_view kTrack = "track";        // cross-section of the track, repeats along u
inline constexpr std::string_view kGradient = "gradient";  // vertical ramp, white at the top
inline constexpr std::string_view kFallback = "fallback";  // magenta and white checks
}  // namespace Textures

class TextureLibrary final : public WorldSystem {
public:
    static constexpr std::array<Phase, 0> kPhases{};

    explicit TextureLibrary(World& world);
    void RunPhase(World&, Phase) override {}

    // The id of a name, or an invalid id.
    TextureId Find(std::string_view name) const;
    // The id of a name, or the fallback's (with a warning) when there is none.
    TextureId Get(std::string_view name) const;
    const Texture* Lookup(TextureId id) const;
    TextureId Fallback() const { return _fallback; }
    size_t Count() const { return _textures.size(); }

    // Adds or replaces an image under a name. An invalid image is refused with a warning and
    // the name gets the fallback picture. `fine`: see Texture::fine.
    TextureId Add(std::string_view name, Image image, TextureWrap wrap = TextureWrap::Clamp,
                  bool fine = false);
    // The same for a picture painted only when it is first looked up (drawn, mostly), so that
    // one nobody shows costs neither the painting nor the memory. `paint` must not depend on
    // when it runs (a look-up after ReleasePixels runs it again); an invalid image it returns
    // is refused as Add refuses it.
    TextureId AddPaintedOnUse(std::string_view name, std::function<Image()> paint,
                              TextureWrap wrap = TextureWrap::Clamp);
    // The same for a picture painted again at next to no cost (a glyph atlas, copied from the
    // glyphs it holds), which a renderer that keeps its own copy may let go at any time. Size
    // it `width` × `height`, as `paint` will: the size is known without painting.
    TextureId AddRepaintable(std::string_view name, int width, int height, std::function<Image()> paint,
                             TextureWrap wrap = TextureWrap::Clamp);
    // Lets the pixels of a picture painted on use go, keeping its size; nothing for others.
    void ReleasePixels(TextureId id) const;
    // The entry of an id as it stands, painting nothing (its image may be empty).
    const Texture* Peek(TextureId id) const;
    // Reads a PNG/JPEG/BMP/TGA file into `name`; on failure logs the path and the reason and
    // the name shows the fallback.
    TextureId Load(std::string_view name, const std::filesystem::path& file,
                   TextureWrap wrap = TextureWrap::Clamp);
    // Every image file of a folder, under its file name without extension. A damaged file
    // that would replace a built-in keeps the built-in. A missing folder is not an error.
    // Returns the number of images read.
    int LoadFolder(const std::filesystem::path& folder);

    // Decodes an image file; false (and `error` set) when it cannot be read.
    static bool ReadImageFile(const std::filesystem::path& file, Image& out, std::string& error);
    static Image MakeFallbackImage();

private:
    TextureId Put(std::string_view name, Image image, TextureWrap wrap, bool isFallback);
    static void PaintNow(Texture& t);
    // Painting on first use changes an entry, not what a caller sees of it.
    mutable std::vector<Texture> _textures;  // id n is _textures[n - 1]
    TextureId _fallback;
};

// The built-in pictures, white where they are meant to be tinted by a material colour.
namespace ProceduralTextures {
Image Solid(int size, const Rgba& c);
Image Ball(int size);
Image Dots(int width, int height);
Image Rainbow(int width, int height);
Image SoftSpot(int size);
Image Spark(int size);
Image Burst(int size, int spikes);
Image Hand(int size);
Image Star(int size);
Image Ring(int size, float thickness);
Image TrackCrossSection(int width, int height);
Image VerticalRamp(int width, int height, float bottom);
Image Checker(int size, int cell, const Rgba& a, const Rgba& b);
}  // namespace ProceduralTextures

}  // namespace eng
