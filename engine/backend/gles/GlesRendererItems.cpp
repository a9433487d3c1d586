// Turning draw items into quads: rectangles and balls, strips (lines, trails, the track),
// particles and text. Positions come out in screen pixels; see GlesRenderer.h.
#include <algorithm>
#include <cmath>

#include "engine/backend/gles/GlesRenderer.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Material.h"

namespace eng {

namespace {

uint8_t Byte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

BatchVertex Vertex(Vec2 p, Vec2 uv, const Rgba& c, float sx, float sy, float edge) {
    return {p.x, p.y, uv.x, uv.y, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a), sx, sy, edge};
}

// A material's "_Saturation" scales the colour's saturation, "_Brightness" its value.
Rgba Adjusted(const Rgba& c, const Material* m, int saturationId, int brightnessId) {
    if (!m) return c;
    float sat = m->GetFloat(saturationId, 1.0f), bright = m->GetFloat(brightnessId, 1.0f);
    if (sat == 1.0f && bright == 1.0f) return c;
    float h, s, v;
    c.ToHsv(h, s, v);
    Rgba out = Rgba::FromHsv(h, std::clamp(s * sat, 0.0f, 1.0f), v, c.a);
    return {out.r * bright, out.g * bright, out.b * bright, c.a};
}

}  // namespace

void GlesRenderer::EmitItem(const DrawList& list, const DrawItem& item, const Projection& proj) {
    switch (item.kind) {
        case DrawKind::Circle: {
            // Balls are lit: the scene's ambient light adds to their colour.
            Rgba c = Adjusted(item.color, item.material, _saturationId, _brightnessId);
            c = {c.r + _ambient.r, c.g + _ambient.g, c.b + _ambient.b, c.a};
            EmitRect(item, proj, true, c);
            break;
        }
        case DrawKind::Quad:
        case DrawKind::Sprite:
            EmitRect(item, proj, false, item.color);
            break;
        case DrawKind::TrackStrip:
        case DrawKind::Line:
        case DrawKind::Trail:
            EmitStrip(list, item, proj);
            break;
        case DrawKind::Particles:
            EmitParticles(list, item, proj);
            break;
        case DrawKind::Text:
            EmitText(list, item, proj);
            break;
    }
}

void GlesRenderer::EmitRect(const DrawItem& item, const Projection& proj, bool ball, const Rgba& color) {
    if (item.size.x <= 0 || item.size.y <= 0 || color.a <= 0) return;
    bool opaque = false;
    const GLuint texture = Texture(item.texture, &opaque);
    ShadeMode mode = ball ? (texture ? ShadeMode::PaintedBall : ShadeMode::Ball)
                          : (texture ? ShadeMode::Textured : ShadeMode::Flat);
    // A ball's edge shows what is behind it; a rectangle hides it when it and its texture are opaque.
    Use(mode, texture, ball || !opaque || color.a < 1);
    float rad = item.rotation * kDegToRad, cs = std::cos(rad), sn = std::sin(rad);
    float hx = item.size.x * 0.5f, hy = item.size.y * 0.5f;
    Vec2 c = proj.Point(item.position);
    Vec2 ax = proj.Axis(cs * hx, sn * hx), ay = proj.Axis(-sn * hy, cs * hy);
    auto corner = [&](float sx, float sy) {
        return Vec2{c.x + ax.x * sx + ay.x * sy, c.y + ax.y * sx + ay.y * sy};
    };
    auto uv = [&](float sx, float sy) {
        if (!texture) return Vec2{};
        return Vec2{((sx + 1) * 0.5f) * item.textureTiling.x + item.textureOffset.x,
                    ((sy + 1) * 0.5f) * item.textureTiling.y + item.textureOffset.y};
    };
    // Balls read their picture by the shape's position; rectangles have no soft edge
    // (shape y 0 at full sharpness).
    auto vertex = [&](float sx, float sy) {
        return ball ? Vertex(corner(sx, sy), uv(sx, sy), color, sx, sy, 0)
                    : Vertex(corner(sx, sy), uv(sx, sy), color, 0, 0, 1);
    };
    AddQuad(vertex(-1, -1), vertex(1, -1), vertex(1, 1), vertex(-1, 1));
}

void GlesRenderer::EmitStrip(const DrawList& list, const DrawItem& item, const Projection& proj) {
    std::span<const DrawVertex> points = list.Vertices(item);
    if (points.size() < 2 || item.color.a <= 0) return;
    _stripPoints.clear();
    _stripWidths.clear();
    for (const DrawVertex& v : points) {
        _stripPoints.push_back(proj.Point(v.position));
        _stripWidths.push_back(std::fabs(v.width) * proj.scale);
    }
    const GLuint texture = Texture(item.texture);
    Use(texture ? ShadeMode::Textured : ShadeMode::Flat, texture, true);

    const size_t n = _stripPoints.size();
    constexpr float kMinSegment = 1e-3f;  // pixels
    auto direction = [&](size_t from, size_t to, Vec2& out) {
        Vec2 d{_stripPoints[to].x - _stripPoints[from].x, _stripPoints[to].y - _stripPoints[from].y};
        float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (len < kMinSegment) return false;
        out = {d.x / len, d.y / len};
        return true;
    };
    // The half-width offset at point i: along the bisector of its two segments, lengthened so
    // the strip keeps its width through the bend, but not without limit at sharp turns.
    auto offsetAt = [&](size_t i, Vec2& out) {
        Vec2 in{}, outDir{};
        bool hasIn = false, hasOut = false;
        for (size_t k = i; k > 0 && !hasIn; --k) hasIn = direction(k - 1, i, in);
        for (size_t k = i + 1; k < n && !hasOut; ++k) hasOut = direction(i, k, outDir);
        if (!hasIn && !hasOut) return false;
        if (!hasIn) in = outDir;
        if (!hasOut) outDir = in;
        Vec2 t{in.x + outDir.x, in.y + outDir.y};
        float tl = std::sqrt(t.x * t.x + t.y * t.y);
        t = tl < 1e-4f ? outDir : Vec2{t.x / tl, t.y / tl};
        Vec2 normal{-t.y, t.x};
        float cosHalf = normal.x * -outDir.y + normal.y * outDir.x;
        float mitre = 1.0f / std::max(cosHalf, 0.5f);
        float half = _stripWidths[i] * 0.5f * mitre;
        out = {normal.x * half, normal.y * half};
        return true;
    };

    Vec2 prevOffset{};
    if (!offsetAt(0, prevOffset)) return;
    for (size_t i = 0; i + 1 < n; ++i) {
        Vec2 nextOffset{};
        if (!offsetAt(i + 1, nextOffset)) return;
        Vec2 unused{};
        if (direction(i, i + 1, unused)) {
            const DrawVertex& va = points[i];
            const DrawVertex& vb = points[i + 1];
            Rgba ca = item.color * va.color, cb = item.color * vb.color;
            // Edges soften over about three pixels, or the whole half width of a thin strip.
            auto sharpness = [](float widthPx) { return std::max(1.0f, widthPx / 3.0f); };
            float aaA = sharpness(_stripWidths[i]), aaB = sharpness(_stripWidths[i + 1]);
            auto uv = [&](float u, float across) {
                if (!texture) return Vec2{};
                return Vec2{u * item.textureTiling.x + item.textureOffset.x,
                            across * item.textureTiling.y + item.textureOffset.y};
            };
            Vec2 a = _stripPoints[i], b = _stripPoints[i + 1];
            AddQuad(Vertex({a.x - prevOffset.x, a.y - prevOffset.y}, uv(va.u, 0), ca, 0, -1, aaA),
                    Vertex({b.x - nextOffset.x, b.y - nextOffset.y}, uv(vb.u, 0), cb, 0, -1, aaB),
                    Vertex({b.x + nextOffset.x, b.y + nextOffset.y}, uv(vb.u, 1), cb, 0, 1, aaB),
                    Vertex({a.x + prevOffset.x, a.y + prevOffset.y}, uv(va.u, 1), ca, 0, 1, aaA));
        }
        prevOffset = nextOffset;
    }
}

void GlesRenderer::EmitParticles(const DrawList& list, const DrawItem& item, const Projection& proj) {
    std::span<const DrawParticle> particles = list.Particles(item);
    if (particles.empty()) return;
    // Untextured particles are soft round spots.
    const GLuint own = Texture(item.texture);
    Use(ShadeMode::Textured, own ? own : _dotTexture, true);
    Vec2 uv0 = own ? item.textureOffset : Vec2{0, 0};
    Vec2 uv1 =
        own ? Vec2{item.textureOffset.x + item.textureTiling.x, item.textureOffset.y + item.textureTiling.y}
            : Vec2{1, 1};
    for (const DrawParticle& p : particles) {
        Rgba c = item.color * p.color;
        if (p.size <= 0 || c.a <= 0) continue;
        float rad = p.rotation * kDegToRad, cs = std::cos(rad), sn = std::sin(rad), h = p.size * 0.5f;
        Vec2 ctr = proj.Point(p.position);
        Vec2 ax = proj.Axis(cs * h, sn * h), ay = proj.Axis(-sn * h, cs * h);
        auto corner = [&](float sx, float sy) {
            return Vec2{ctr.x + ax.x * sx + ay.x * sy, ctr.y + ax.y * sx + ay.y * sy};
        };
        AddQuad(Vertex(corner(-1, -1), uv0, c, 0, 0, 1), Vertex(corner(1, -1), {uv1.x, uv0.y}, c, 0, 0, 1),
                Vertex(corner(1, 1), uv1, c, 0, 0, 1), Vertex(corner(-1, 1), {uv0.x, uv1.y}, c, 0, 0, 1));
    }
}

void GlesRenderer::EmitText(const DrawList& list, const DrawItem& item, const Projection& proj) {
    std::string_view text = list.Text(item);
    if (text.empty() || item.size.y <= 0 || item.color.a <= 0 || !_font.Loaded() || !_fontTexture) return;
    Use(ShadeMode::Text, _fontTexture, true);
    // Layout in item units: the line height is the item's size, the font's ascent to descent.
    float k = item.size.y / SdfFont::kBakePixels;
    float pixelsPerBake = k * proj.scale;
    float aa = std::clamp(0.7f * SdfFont::kAlphaPerPixel / std::max(pixelsPerBake, 1e-3f), 0.01f, 0.5f);
    float rad = item.rotation * kDegToRad, cs = std::cos(rad), sn = std::sin(rad);
    Vec2 ctr = proj.Point(item.position);
    Vec2 ax = proj.Axis(cs, sn), ay = proj.Axis(-sn, cs);
    auto place = [&](float x, float y) {
        return Vec2{ctr.x + ax.x * x + ay.x * y, ctr.y + ax.y * x + ay.y * y};
    };

    int lines = 1 + int(std::count(text.begin(), text.end(), '\n'));
    float lineAdvance = _font.LineAdvance() * k;
    // The block is centred on the position, each line on its capital height.
    float baseline = float(lines - 1) * lineAdvance * 0.5f - _font.CapHeight() * k * 0.5f;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        float width = _font.Measure(line) * k;
        float pen = item.align == TextAlign::Left     ? 0
                    : item.align == TextAlign::Center ? -width * 0.5f
                                                      : -width;
        uint32_t prev = 0;
        for (size_t i = 0; i < line.size();) {
            uint32_t cp = SdfFont::NextCodepoint(line, i);
            const SdfFont::Glyph* g = _font.Find(cp);
            if (!g) continue;
            pen += _font.Kerning(prev, cp) * k;
            prev = cp;
            if (g->hasBox) {
                float x0 = pen + g->left * k, x1 = x0 + g->width * k;
                float y1 = baseline + g->top * k, y0 = y1 - g->height * k;
                AddQuad(Vertex(place(x0, y0), g->uv0, item.color, 0, 0, aa),
                        Vertex(place(x1, y0), {g->uv1.x, g->uv0.y}, item.color, 0, 0, aa),
                        Vertex(place(x1, y1), g->uv1, item.color, 0, 0, aa),
                        Vertex(place(x0, y1), {g->uv0.x, g->uv1.y}, item.color, 0, 0, aa));
            }
            pen += g->advance * k;
        }
        baseline -= lineAdvance;
        start = end + 1;
    }
}

}  // namespace eng
