// Software drawing for the makers' pictures. The PNG writer is compiled static here so that
// it never clashes with another part of the program that carries its own copy.
#include "tools/raster/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>

namespace tools {

namespace {

// Paints shapes and text into a buffer of three bytes per pixel, rows from the top, with no alpha
// kept. The shapes work out how much of each pixel they cover and hand that to Blend, which mixes
// the colour into what is already there, so later drawing lies over earlier drawing. Text is
// turned into rectangles and lines and takes the same path. Fill and Blit write bytes directly,
// and WritePng saves the buffer as it stands.
std::uint8_t ToByte(float v) {
    return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Distance from p to the segment a-b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy;
    // The clamp keeps the nearest point between the ends: for a (0, 0), b (10, 0) and p (13, 4), t
    // is 1.3, held at 1, and the distance is 5. A segment of no length counts as the point a.
    float t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    float qx = ax + t * dx - px, qy = ay + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

}  // namespace

// Sizes below 1 become 1, so the buffer is never empty. Its size is computed from _width and
// _height, which must therefore be declared before _rgb in the class.
Canvas::Canvas(int width, int height, eng::Rgba background)
    : _width(std::max(1, width)), _height(std::max(1, height)), _rgb(size_t(_width) * size_t(_height) * 3) {
    Fill(background);
}

void Canvas::Fill(eng::Rgba colour) {
    for (size_t i = 0; i < _rgb.size(); i += 3) {
        _rgb[i] = ToByte(colour.r);
        _rgb[i + 1] = ToByte(colour.g);
        _rgb[i + 2] = ToByte(colour.b);
    }
}

// Pixels outside the canvas are dropped here, so callers may pass any position. Black with alpha
// 0.08 at full coverage turns a byte of 255 into 235.
void Canvas::Blend(int x, int y, eng::Rgba colour, float coverage) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    float a = std::clamp(colour.a * coverage, 0.0f, 1.0f);
    if (a <= 0) return;
    std::uint8_t* p = &_rgb[(size_t(y) * size_t(_width) + size_t(x)) * 3];
    const float src[3] = {colour.r, colour.g, colour.b};
    for (int c = 0; c < 3; ++c) p[c] = ToByte(p[c] / 255.0f * (1 - a) + src[c] * a);
}

void Canvas::Rect(float x0, float y0, float x1, float y1, eng::Rgba colour) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // Rounding outwards takes in the partly covered pixels: from 1.25 to 3 the columns are 1 and
    // 2, and column 1 gets a coverage of 0.75.
    int ix0 = std::max(0, int(std::floor(x0))), ix1 = std::min(_width, int(std::ceil(x1)));
    int iy0 = std::max(0, int(std::floor(y0))), iy1 = std::min(_height, int(std::ceil(y1)));
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            // Coverage of the pixel by the rectangle, so that fractional edges blend.
            float cx = std::min(x1, x + 1.0f) - std::max(x0, float(x));
            float cy = std::min(y1, y + 1.0f) - std::max(y0, float(y));
            Blend(x, y, colour, std::max(0.0f, cx) * std::max(0.0f, cy));
        }
}

// The lines are centred on the edges, so half the thickness falls outside the rectangle.
void Canvas::RectOutline(float x0, float y0, float x1, float y1, float thickness, eng::Rgba colour) {
    Line(x0, y0, x1, y0, thickness, colour);
    Line(x1, y0, x1, y1, thickness, colour);
    Line(x1, y1, x0, y1, thickness, colour);
    Line(x0, y1, x0, y0, thickness, colour);
}

void Canvas::Disc(float cx, float cy, float radius, eng::Rgba colour) {
    int x0 = int(std::floor(cx - radius - 1)), x1 = int(std::ceil(cx + radius + 1));
    int y0 = int(std::floor(cy - radius - 1)), y1 = int(std::ceil(cy + radius + 1));
    for (int y = std::max(0, y0); y <= std::min(_height - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(_width - 1, x1); ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // The edge fades over one pixel, measured from the pixel's centre: with radius 5, a
            // distance of 4.5 is full, 5 is half and 5.5 is nothing.
            Blend(x, y, colour, std::clamp(radius - d + 0.5f, 0.0f, 1.0f));
        }
}

void Canvas::Ring(float cx, float cy, float radius, float thickness, eng::Rgba colour) {
    float outer = radius + thickness * 0.5f;
    int x0 = int(std::floor(cx - outer - 1)), x1 = int(std::ceil(cx + outer + 1));
    int y0 = int(std::floor(cy - outer - 1)), y1 = int(std::ceil(cy + outer + 1));
    for (int y = std::max(0, y0); y <= std::min(_height - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(_width - 1, x1); ++x) {
            // Distance from the circle's middle line, on either side of it, so the band fades both
            // inwards and outwards.
            float d = std::fabs(std::hypot(x + 0.5f - cx, y + 0.5f - cy) - radius);
            Blend(x, y, colour, std::clamp(thickness * 0.5f - d + 0.5f, 0.0f, 1.0f));
        }
}

void Canvas::Line(float x0, float y0, float x1, float y1, float thickness, eng::Rgba colour) {
    // Lines thinner than one pixel are drawn as one pixel wide, so they don't fade away.
    float half = std::max(0.5f, thickness * 0.5f);
    int ix0 = int(std::floor(std::min(x0, x1) - half - 1)), ix1 = int(std::ceil(std::max(x0, x1) + half + 1));
    int iy0 = int(std::floor(std::min(y0, y1) - half - 1)), iy1 = int(std::ceil(std::max(y0, y1) + half + 1));
    for (int y = std::max(0, iy0); y <= std::min(_height - 1, iy1); ++y)
        for (int x = std::max(0, ix0); x <= std::min(_width - 1, ix1); ++x) {
            float d = SegmentDistance(x + 0.5f, y + 0.5f, x0, y0, x1, y1);
            Blend(x, y, colour, std::clamp(half - d + 0.5f, 0.0f, 1.0f));
        }
}

void Canvas::Text(float x, float y, std::string_view text, float scale, eng::Rgba colour) {
    // The built-in font's "%" reads like a "7", so that glyph is drawn here: a stroke from
    // bottom left to top right between two dots, in the font's 5 x 7 cell.
    for (;;) {
        const size_t percent = text.find('%');
        // Without a percent sign the position is npos and substr takes the whole rest, so the last
        // run is drawn before the return.
        TextRun(x, y, text.substr(0, percent), scale, colour);
        if (percent == std::string_view::npos) return;
        // Moves past the run just drawn; the sign's own step below uses the font's width for it,
        // which keeps drawing in step with TextWidth.
        x += TextWidth(text.substr(0, percent), scale);
        Rect(x, y, x + 2 * scale, y + 2 * scale, colour);
        Line(x + 0.5f * scale, y + 7 * scale, x + 4.5f * scale, y, scale, colour);
        Rect(x + 3 * scale, y + 5 * scale, x + 5 * scale, y + 7 * scale, colour);
        x += TextWidth("%", scale);
        text.remove_prefix(percent + 1);
    }
}

void Canvas::TextRun(float x, float y, std::string_view text, float scale, eng::Rgba colour) {
    // The font gives quads of four vertices (x, y, z, colour), 16 bytes each; it stops
    // quietly when the buffer is full, so room is left for the busiest glyphs (up to 16
    // strokes).
    std::string copy(text);
    // Room for 16 quads of 64 bytes per character; the extra one keeps the buffer from being empty
    // when the text is.
    std::vector<char> buffer((copy.size() + 1) * 16 * 64);
    int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer.data(), int(buffer.size()));
    for (int q = 0; q < quads; ++q) {
        const float* v = reinterpret_cast<const float*>(buffer.data() + q * 64);
        // Four floats make a vertex, so v[0] and v[1] are the first corner and v[8] and v[9] the
        // third, diagonally opposite.
        float qx0 = v[0], qy0 = v[1], qx1 = v[8], qy1 = v[9];
        Rect(x + qx0 * scale, y + qy0 * scale, x + qx1 * scale, y + qy1 * scale, colour);
    }
}

float Canvas::TextWidth(std::string_view text, float scale) {
    // The font reads up to a terminating NUL, which a view into a longer text may lack, so a copy
    // is measured.
    std::string copy(text);
    return float(stb_easy_font_width(copy.data())) * scale;
}

// Replaces pixels without blending. Parts that would fall outside this canvas are cut off, so x
// and y may be negative.
void Canvas::Blit(const Canvas& source, int x, int y) {
    for (int sy = 0; sy < source._height; ++sy)
        for (int sx = 0; sx < source._width; ++sx) {
            int dx = x + sx, dy = y + sy;
            if (dx < 0 || dy < 0 || dx >= _width || dy >= _height) continue;
            const std::uint8_t* p = &source._rgb[(size_t(sy) * size_t(source._width) + size_t(sx)) * 3];
            std::copy(p, p + 3, &_rgb[(size_t(dy) * size_t(_width) + size_t(dx)) * 3]);
        }
}

eng::Rgba Canvas::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return eng::Rgba::Clear();
    const std::uint8_t* p = &_rgb[(size_t(y) * size_t(_width) + size_t(x)) * 3];
    return eng::Rgba::FromBytes(p[0], p[1], p[2]);
}

bool Canvas::WritePng(const std::string& path) const {
    // The last argument is the bytes per row: rows follow each other without padding.
    if (!stbi_write_png(path.c_str(), _width, _height, 3, _rgb.data(), _width * 3)) {
        eng::Log::Error(path + ": cannot write the picture");
        return false;
    }
    return true;
}

}  // namespace tools
