// The built-in pictures, painted from signed distances so their edges are smooth at any size.
// They are white (or grey) where a material colour is meant to tint them.
#include <algorithm>
#include <cmath>

#include "engine/math/MathUtil.h"
#include "engine/render/TextureLibrary.h"

namespace eng::ProceduralTextures {

namespace {

// Coverage of a pixel by a shape whose signed distance (in pixels) is d: antialiased edge.
float Cover(float dPixels) {
    return Clamp01(0.5f - dPixels);
}

float Smooth(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Distance from p to the segment ab.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a, ap = p - a;
    float t = Clamp01(Vec2::Dot(ap, ab) / std::max(ab.LengthSquared(), 1e-12f));
    return (ap - ab * t).Length();
}

// Paints every pixel with f(p, pixelSize), p the pixel centre in -1..1 on both axes.
template <class F>
Image Paint(int w, int h, F f) {
    Image img(w, h);
    float px = 2.0f / float(std::min(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Vec2 p{(float(x) + 0.5f) / float(w) * 2 - 1, (float(y) + 0.5f) / float(h) * 2 - 1};
            img.SetPixel(x, y, f(p, px));
        }
    return img;
}

// Signed distance to a star polygon with `points` tips between radii inner and outer.
float StarDistance(Vec2 p, int points, float inner, float outer, float rotation) {
    float best = 1e9f;
    int n = points * 2;
    bool inside = false;
    Vec2 prev{};
    for (int i = 0; i <= n; ++i) {
        float angle = rotation + float(i) / float(n) * 2 * kPi;
        float r = (i % 2 == 0) ? outer : inner;
        Vec2 v{std::cos(angle) * r, std::sin(angle) * r};
        if (i > 0) {
            best = std::min(best, SegmentDistance(p, prev, v));
            // Crossing test for the inside flag.
            if ((prev.y > p.y) != (v.y > p.y)) {
                float xCross = prev.x + (p.y - prev.y) / (v.y - prev.y) * (v.x - prev.x);
                if (p.x < xCross) inside = !inside;
            }
        }
        prev = v;
    }
    return inside ? -best : best;
}

}  // namespace

Image Solid(int size, const Rgba& c) {
    return Image(size, size, c);
}

Image Ball(int size) {
    return Paint(size, size, [](Vec2 p, float px) {
        float r = p.Length();
        float alpha = Cover((r - 0.97f) / px);
        // Lit from the top left: darker towards the rim and the lower right, with a glossy spot.
        float rim = 1.0f - 0.28f * Smooth(0.55f, 1.0f, r);
        float side = 1.0f - 0.12f * Clamp01((p.x - p.y) * 0.5f + 0.2f);
        float shade = rim * side;
        float gloss = 1.0f - Smooth(0.0f, 0.28f, (p - Vec2{-0.35f, 0.4f}).Length());
        float v = std::min(1.0f, shade + gloss * 0.6f);
        float white = gloss * 0.85f;  // the highlight stays white under any tint
        return Rgba(v + (1 - v) * white, v + (1 - v) * white, v + (1 - v) * white, alpha);
    });
}

Image Dots(int width, int height) {
    // One dot in the middle of each texture width; tiling decides how many per unit.
    Image img(width, height);
    float radius = float(height) * 0.36f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Vec2 d{float(x) + 0.5f - float(width) * 0.5f, float(y) + 0.5f - float(height) * 0.5f};
            img.SetPixel(x, y, Rgba(1, 1, 1, Cover(d.Length() - radius)));
        }
    return img;
}

Image Rainbow(int width, int height) {
    Image img(width, height);
    for (int x = 0; x < width; ++x) {
        Rgba c = Rgba::FromHsv(float(x) / float(width), 0.75f, 1.0f);
        for (int y = 0; y < height; ++y) img.SetPixel(x, y, c);
    }
    return img;
}

Image SoftSpot(int size) {
    return Paint(size, size, [](Vec2 p, float) {
        float r = p.Length();
        float a = 1.0f - Smooth(0.0f, 1.0f, r);
        return Rgba(1, 1, 1, a * a);
    });
}

Image Spark(int size) {
    return Paint(size, size, [](Vec2 p, float) {
        float r = p.Length();
        float core = 1.0f - Smooth(0.0f, 0.35f, r);
        float ax = std::fabs(p.x), ay = std::fabs(p.y);
        float rays = std::max((1.0f - Smooth(0.0f, 0.09f, ay)) * (1.0f - ax),
                              (1.0f - Smooth(0.0f, 0.09f, ax)) * (1.0f - ay));
        return Rgba(1, 1, 1, Clamp01(std::max(core, rays)));
    });
}

Image Burst(int size, int spikes) {
    return Paint(size, size, [spikes](Vec2 p, float px) {
        float d = StarDistance(p, spikes, 0.55f, 0.95f, kPi * 0.5f);
        float fill = Cover(d / px);
        // A darker inner disc reads as an icon at small sizes.
        float inner = Cover((p.Length() - 0.38f) / px);
        float v = 1.0f - 0.25f * inner;
        return Rgba(v, v, v, fill);
    });
}

Image Hand(int size) {
    // A pointing hand, index finger up: a palm, a raised finger, folded fingers, a thumb.
    return Paint(size, size, [](Vec2 p, float px) {
        auto capsule = [&](Vec2 a, Vec2 b, float r) { return SegmentDistance(p, a, b) - r; };
        float d = capsule({0.0f, -0.35f}, {0.0f, -0.55f}, 0.36f);           // palm
        d = std::min(d, capsule({-0.12f, -0.1f}, {-0.12f, 0.78f}, 0.13f));  // index finger
        d = std::min(d, capsule({0.12f, -0.12f}, {0.14f, 0.12f}, 0.12f));   // folded fingers
        d = std::min(d, capsule({0.34f, -0.18f}, {0.36f, 0.0f}, 0.11f));
        d = std::min(d, capsule({-0.36f, -0.35f}, {-0.58f, -0.05f}, 0.12f));  // thumb
        d = std::min(d, capsule({-0.12f, -0.9f}, {0.12f, -0.9f}, 0.2f));      // wrist
        float fill = Cover(d / px);
        float outline = Cover((std::fabs(d) - 0.035f) / px);
        float v = 1.0f - 0.75f * outline;
        return Rgba(v, v, v, std::max(fill, outline));
    });
}

Image Star(int size) {
    return Paint(size, size, [](Vec2 p, float px) {
        float d = StarDistance(p, 5, 0.42f, 0.95f, kPi * 0.5f);
        return Rgba(1, 1, 1, Cover(d / px));
    });
}

Image Ring(int size, float thickness) {
    return Paint(size, size, [thickness](Vec2 p, float px) {
        float d = std::fabs(p.Length() - (0.95f - thickness * 0.5f)) - thickness * 0.5f;
        return Rgba(1, 1, 1, Cover(d / px));
    });
}

Image TrackCrossSection(int width, int height) {
    // v runs across the strip: dark rims, a lighter bed, a faint groove in the middle.
    Image img(width, height);
    for (int y = 0; y < height; ++y) {
        float v = (float(y) + 0.5f) / float(height) * 2 - 1;
        float a = std::fabs(v);
        // The rim's edge ramps over a thirty-second of the width, so that it stays soft however
        // the texture is read.
        float shade = LerpUnclamped(0.9f - 0.15f * a * a, 0.55f, Clamp01((a - 0.797f) / 0.031f));
        float groove = 1.0f - 0.12f * (1.0f - Smooth(0.0f, 0.12f, a));
        for (int x = 0; x < width; ++x) {
            // Cross lines every texture width, so the strip shows its motion when scrolled.
            float u = (float(x) + 0.5f) / float(width);
            float tick = 1.0f - 0.08f * (1.0f - Smooth(0.0f, 0.06f, std::fabs(u - 0.5f)));
            // The cross lines stop short of the outer edge, which is one colour all along, so a
            // renderer can fade the strip's edges out in that colour alone.
            float s = shade * groove * (a < 0.95f ? tick : 1.0f);
            img.SetPixel(x, y, Rgba(s, s, s, 1));
        }
    }
    return img;
}

Image VerticalRamp(int width, int height, float bottom) {
    Image img(width, height);
    for (int y = 0; y < height; ++y) {
        float v = LerpUnclamped(bottom, 1.0f, float(y) / float(std::max(1, height - 1)));
        for (int x = 0; x < width; ++x) img.SetPixel(x, y, Rgba(v, v, v, 1));
    }
    return img;
}

Image Checker(int size, int cell, const Rgba& a, const Rgba& b) {
    Image img(size, size);
    cell = std::max(1, cell);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) img.SetPixel(x, y, ((x / cell + y / cell) % 2 == 0) ? a : b);
    return img;
}

}  // namespace eng::ProceduralTextures
