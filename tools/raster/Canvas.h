// Canvas: an RGB picture that the makers' tools draw into and save as a PNG (track previews,
// the level check's chart). Plain software drawing: filled discs, thick lines, rectangles
// and a small built-in font; nothing here touches the engine's renderer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Rgba.h"

namespace tools {

class Canvas {
public:
    // y grows downward, as in the saved picture.
    Canvas(int width, int height, eng::Rgba background);

    int Width() const { return _width; }
    int Height() const { return _height; }

    void Fill(eng::Rgba colour);
    void Rect(float x0, float y0, float x1, float y1, eng::Rgba colour);
    void RectOutline(float x0, float y0, float x1, float y1, float thickness, eng::Rgba colour);
    // Soft-edged, so that curves look smooth at preview sizes.
    void Disc(float cx, float cy, float radius, eng::Rgba colour);
    void Ring(float cx, float cy, float radius, float thickness, eng::Rgba colour);
    void Line(float x0, float y0, float x1, float y1, float thickness, eng::Rgba colour);
    // Text in the built-in font, `scale` pixels per font unit (about 7 units a line).
    void Text(float x, float y, std::string_view text, float scale, eng::Rgba colour);
    static float TextWidth(std::string_view text, float scale);

    // Copies `source` with its top left corner at (x, y).
    void Blit(const Canvas& source, int x, int y);

    eng::Rgba Pixel(int x, int y) const;
    // False (and a log line) when the file cannot be written.
    bool WritePng(const std::string& path) const;

private:
    void Blend(int x, int y, eng::Rgba colour, float coverage);
    void TextRun(float x, float y, std::string_view text, float scale, eng::Rgba colour);

    int _width, _height;
    std::vector<std::uint8_t> _rgb;
};

}  // namespace tools
