// webicons: draws the web app's icons (home screen, browser tab, install prompt) as PNGs:
// a chain of bubbles in the game's colours spiralling into a black hole.
//
//   webicons CONTENT_DIR OUT_DIR
//
// Writes icon-192.png, icon-512.png, icon-maskable-512.png (its drawing kept inside the
// middle 80 %, which any mask shape leaves whole) and apple-touch-icon.png (180 px).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <vector>

#include "engine/math/Rgba.h"
#include "tools/raster/Canvas.h"

namespace fs = std::filesystem;

namespace {

// The bubbles' colours, smallest value first; a fixed set when the file cannot be read.
std::vector<eng::Rgba> BubbleColours(const fs::path& contentDir) {
    std::vector<eng::Rgba> colours;
    std::ifstream in(contentDir / "colors.json");
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_array())
        for (const auto& entry : j) {
            const auto& c = entry.value("color", nlohmann::json());
            if (c.is_array() && c.size() >= 3 && c[0].is_number() && c[1].is_number() && c[2].is_number())
                colours.push_back({c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), 1});
        }
    if (colours.size() < 4) {
        std::fprintf(stderr, "webicons: no colours in %s; using its own\n",
                     (contentDir / "colors.json").c_str());
        colours = {{1.0f, 0.82f, 0.23f, 1},
                   {1.0f, 0.37f, 0.36f, 1},
                   {0.71f, 0.30f, 0.94f, 1},
                   {0.18f, 0.53f, 1.0f, 1}};
    }
    return colours;
}

// `inner` is the part of the icon the drawing may use (1: all of it, 0.8 for a maskable one).
tools::Canvas DrawIcon(int size, float inner, const std::vector<eng::Rgba>& colours) {
    const eng::Rgba background{0.07f, 0.06f, 0.17f, 1};
    tools::Canvas c(size, size, background);
    const float s = float(size);
    const float cx = s / 2, cy = s / 2;
    const float outer = 0.44f * s * inner;
    // An Archimedean spiral of 1.6 turns from the outer edge toward the hole.
    const float turns = 1.6f, start = std::numbers::pi_v<float> * 0.75f;
    auto point = [&](float t, float& x, float& y) {
        const float a = start + t * turns * 2 * std::numbers::pi_v<float>;
        const float r = outer * (1 - 0.78f * t);
        x = cx + r * std::cos(a);
        y = cy + r * std::sin(a);
    };
    const eng::Rgba track{0.20f, 0.19f, 0.38f, 1};
    float px = 0, py = 0;
    point(0, px, py);
    for (int i = 1; i <= 200; ++i) {
        float x, y;
        point(float(i) / 200, x, y);
        c.Line(px, py, x, y, 0.075f * s * inner * (1 - 0.5f * float(i) / 200), track);
        px = x;
        py = y;
    }
    // The black hole with its glowing rim.
    c.Disc(cx, cy, 0.115f * s * inner, {0.45f, 0.25f, 0.85f, 1});
    c.Disc(cx, cy, 0.095f * s * inner, {0, 0, 0, 1});
    // Bubbles along the track, the larger values nearer the head.
    const int bubbles = 13;
    for (int i = 0; i < bubbles; ++i) {
        const float t = 0.02f + 0.84f * float(i) / float(bubbles - 1);
        float x, y;
        point(t, x, y);
        const float r = 0.062f * s * inner * (1 - 0.5f * t);
        const eng::Rgba colour = colours[size_t(bubbles - 1 - i) % colours.size()];
        c.Disc(x, y, r, colour);
        c.Disc(x - 0.3f * r, y - 0.3f * r, 0.3f * r, {1, 1, 1, 0.45f});
    }
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: webicons CONTENT_DIR OUT_DIR\n");
        return 2;
    }
    const fs::path out = argv[2];
    std::error_code ec;
    fs::create_directories(out, ec);
    const auto colours = BubbleColours(argv[1]);
    struct Icon {
        const char* file;
        int size;
        float inner;
    };
    const Icon icons[] = {{"icon-192.png", 192, 1},
                          {"icon-512.png", 512, 1},
                          {"icon-maskable-512.png", 512, 0.8f},
                          {"apple-touch-icon.png", 180, 0.9f}};
    for (const Icon& icon : icons)
        if (!DrawIcon(icon.size, icon.inner, colours).WritePng((out / icon.file).string())) return 1;
    return 0;
}
