// Turning draw items into quads: rectangles and balls, strips (lines, trails, the track),
// particles and text. Positions come out in screen pixels; see GlesRenderer.h.
#include <algorithm>
#include <cmath>

#include "engine/backend/gles/GlesRenderer.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Material.h"

namespace eng {

namespace {

// Clamping comes first because callers pass sums above one, such as a lit ball's colour, and the
// cast would otherwise overflow. Adding a half rounds to the nearest step: 0.5 becomes 127.5 +
// 0.5, so 128.
uint8_t Byte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The last three numbers mean different things by shade mode: the position within the shape for
// balls, and the contour settings for text and outlined glyphs. The outline bytes are not set
// here; callers that need them fill them in afterwards.
BatchVertex Vertex(Vec2 p, Vec2 uv, const Rgba& c, float sx, float sy, float edge) {
    return {p.x, p.y, uv.x, uv.y, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a), sx, sy, edge};
}

// Whether a colour comes out as opaque white in the vertex: texels drawn with it stay as they are.
bool White(const Rgba& c) {
    // Compared after rounding to bytes, so 0.999 counts as white, and so does a component above
    // one.
    return Byte(c.r) == 255 && Byte(c.g) == 255 && Byte(c.b) == 255 && Byte(c.a) == 255;
}

// A material's "_Saturation" scales the colour's saturation, "_Brightness" its value.
Rgba Adjusted(const Rgba& c, const Material* m, int saturationId, int brightnessId) {
    if (!m) return c;
    float sat = m->GetFloat(saturationId, 1.0f), bright = m->GetFloat(brightnessId, 1.0f);
    // Neutral settings return the colour untouched and save the trip through HSV and back.
    if (sat == 1.0f && bright == 1.0f) return c;
    float h, s, v;
    c.ToHsv(h, s, v);
    Rgba out = Rgba::FromHsv(h, std::clamp(s * sat, 0.0f, 1.0f), v, c.a);
    // Scaling red, green and blue alike scales the HSV value. The result may pass one; Byte clamps
    // it when the vertex is made.
    return {out.r * bright, out.g * bright, out.b * bright, c.a};
}

// Copies the value's raw bytes, so types with padding must not be passed: the padding could differ
// between equal values. Floats that compare equal but differ in bits, like 0 and -0, give
// different keys, which costs a new stamp but not a wrong match.
template <typename T>
void Append(std::string& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

}  // namespace

// Returns how many of the items after the ball are already in its stamp. Those must be passed
// over, or they would be drawn twice. Zero means that just the ball itself was drawn.
size_t GlesRenderer::EmitBall(const DrawList& list, size_t index, const Projection& proj) {
    const DrawItem& item = list.Items()[index];
    // Balls are lit: the scene's ambient light adds to their colour.
    Rgba c = Adjusted(item.color, item.material, _saturationId, _brightnessId);
    c = {c.r + _ambient.r, c.g + _ambient.g, c.b + _ambient.b, c.a};
    size_t taken = 0;
    // A refused stamp leaves the screen's vertices and batches as they were, so the ball can
    // simply be drawn the direct way.
    if (EmitStamp(list, index, proj, c, taken)) return taken;
    EmitRect(item, proj, true, c);
    return 0;
}

// Keeps the ball, together with what lies on it, as one picture in an atlas, and draws that
// picture as a single quad. The picture is found by a key of the values that shaped it and is
// drawn into the atlas lists when the key is new. On false, nothing has been added to the screen's
// lists and the caller draws the ball itself.
bool GlesRenderer::EmitStamp(const DrawList& list, size_t index, const Projection& proj, const Rgba& color,
                             size_t& taken) {
    const std::vector<DrawItem>& items = list.Items();
    const DrawItem& ball = items[index];
    taken = 0;
    // Plain opaque round balls only: a painted ball's texture moves, a fading one shows through.
    if (!_stamps.TextureId() || ball.texture || color.a < 1 || ball.size.x != ball.size.y || ball.size.x <= 0)
        return false;
    const float diameter = ball.size.x * proj.scale;
    const int reach = GlesStampAtlas::ReachFor(diameter);  // the stamp's half side, in pixels
    // Tiny balls gain nothing from a stamp, and a ball that needs a larger slot than the atlas has
    // cannot get one.
    if (diameter < 4 || GlesStampAtlas::SlotFor(diameter) > _stamps.LargestSlot()) return false;
    // What lies on the ball: the sprites and text right after it, in its place in the sorting,
    // centred within it.
    const Vec2 centre = proj.Point(ball.position);
    size_t end = index + 1;
    // Starts at index + 1 and stops at index + 5 at the latest, so up to four items join the ball.
    // The first unfit item ends the run: taking a later one would draw it before the item that was
    // left out.
    while (end < items.size() && end - index <= 4) {
        const DrawItem& on = items[end];
        if ((on.kind != DrawKind::Sprite && on.kind != DrawKind::Text) || on.space != ball.space ||
            on.layer != ball.layer || on.order != ball.order)
            break;
        const Vec2 at = proj.Point(on.position);
        // This tests the item's centre, not its extent. A wide item with its centre on the ball
        // passes here and is caught by the check on the finished vertices further down.
        if (std::fabs(at.x - centre.x) > diameter * 0.5f || std::fabs(at.y - centre.y) > diameter * 0.5f)
            break;
        ++end;
    }
    // The key: everything that decides the stamp's texels.
    std::string& key = _stampKey;
    // The string is a member so that its memory is reused from ball to ball.
    key.clear();
    auto bytes = [&](const Rgba& c) {
        Append(key, Byte(c.r));
        Append(key, Byte(c.g));
        Append(key, Byte(c.b));
        Append(key, Byte(c.a));
    };
    // The ball's own position is left out, so a ball moving across the screen keeps its stamp. The
    // diameter goes in exactly, so a change of zoom asks for a new one.
    Append(key, diameter);
    Append(key, proj.scale);
    Append(key, proj.right.x);
    Append(key, proj.right.y);
    Append(key, ball.rotation);
    bytes(color);
    for (size_t k = index + 1; k < end; ++k) {
        const DrawItem& on = items[k];
        // Offsets from the ball's centre go into the key, not positions. Rounding takes out the
        // float noise that the subtraction leaves as the ball moves: 0.004 pixels becomes 0, while
        // 0.006 becomes 1.
        const Vec2 at = proj.Point(on.position);
        // Within a hundredth of a pixel: the parts sit on the ball's centre.
        Append(key, int32_t(std::lround((at.x - centre.x) * 100)));
        Append(key, int32_t(std::lround((at.y - centre.y) * 100)));
        Append(key, on.kind);
        Append(key, on.align);
        Append(key, on.size);
        Append(key, on.rotation);
        Append(key, on.texture);
        // The same texture handle can hold new contents, so its revision is part of the key as
        // well.
        Append(key, TextureRevision(on.texture));
        Append(key, on.textureOffset);
        Append(key, on.textureTiling);
        bytes(on.color);
        if (on.kind == DrawKind::Text) {
            Append(key, _font.Revision());
            bytes(on.outline);
            Append(key, on.outlineWidth);
            const std::string_view text = list.Text(on);
            // The length goes before the characters, so the text's bytes cannot be mistaken for
            // the start of the next item's.
            Append(key, uint32_t(text.size()));
            key.append(text);
        }
    }
    bool fresh = false;
    const int slot = _stamps.Find(key, GlesStampAtlas::SlotFor(diameter), _frame, fresh);
    // With no slot to be had, the ball is drawn directly this time.
    if (slot < 0) return false;
    const Vec2 middle{float(_stamps.SlotX(slot) + _stamps.SlotSize(slot) / 2),
                      float(_stamps.SlotY(slot) + _stamps.SlotSize(slot) / 2)};
    // The Emit functions append to _vertices and _batches, so swapping in the stamp's lists sends
    // their quads to the atlas. Both ways out of this block swap the lists back first; a return in
    // between would leave the screen's quads in the wrong list.
    if (fresh) {
        // Drawn as the screen would, into the slot around its middle.
        std::swap(_vertices, _stampVertices);
        std::swap(_batches, _stampBatches);
        // What is needed to undo the drawing. The new quads may have joined the last batch already
        // there, so cutting the lists back is not enough: that batch's quad count has to be
        // restored too.
        const size_t firstVertex = _vertices.size(), batchCount = _batches.size();
        const uint32_t lastQuads = _batches.empty() ? 0 : _batches.back().quadCount;
        const bool counting = _countFragments;
        const int quads = _stats.quads;
        // Quads drawn into the atlas are not on the screen, so they are kept out of the fragment
        // and quad statistics.
        _countFragments = false;
        Projection into = proj;
        // Same scale and turn as the screen, but with the ball's position landing on the slot's
        // middle.
        into.pivot = ball.position;
        into.origin = middle;
        EmitRect(ball, into, true, color);
        // EmitItem draws without looking for stamps, so this cannot come back into EmitStamp.
        for (size_t k = index + 1; k < end; ++k) EmitItem(list, items[k], into);
        bool inside = true;
        // A vertex further than the reach from the middle would spill over into a neighbouring
        // slot, or be cut off when the stamp is drawn.
        for (size_t v = firstVertex; v < _vertices.size() && inside; ++v)
            inside = std::fabs(_vertices[v].x - middle.x) <= float(reach) &&
                     std::fabs(_vertices[v].y - middle.y) <= float(reach);
        if (!inside) {
            _vertices.resize(firstVertex);
            _batches.resize(batchCount);
            if (!_batches.empty()) _batches.back().quadCount = lastQuads;
        }
        _countFragments = counting;
        _stats.quads = quads;
        std::swap(_vertices, _stampVertices);
        std::swap(_batches, _stampBatches);
        if (!inside) {
            // The slot was taken for a picture that has just been undone, so it must not be found
            // under this key.
            _stamps.Drop(slot);
            return false;
        }
        _stampSlots.push_back(slot);
    }
    Use(ShadeMode::Textured, _stamps.TextureId(), true, false, true, true);
    const float r = float(reach), width = float(_stamps.Width()), height = float(_stamps.Height());
    // The quad extends by the same reach on the screen and in the atlas, so one texel covers one
    // pixel: a reach of 20 draws 40 pixels from 40 texels. The ball's colour is already in the
    // picture, hence the white vertices.
    auto vertex = [&](float sx, float sy) {
        return Vertex({centre.x + sx * r, centre.y + sy * r},
                      {(middle.x + sx * r) / width, (middle.y + sy * r) / height}, Rgba::White(), 0, 0, 0);
    };
    AddQuad(vertex(-1, -1), vertex(1, -1), vertex(1, 1), vertex(-1, 1), int(ShadeMode::Ball));
    // The ball itself is not counted, only the items after it.
    taken = end - index - 1;
    return true;
}

// Draws one item by its kind, without stamps. EmitStamp relies on this to draw the sprites and
// text on a ball into the atlas with the same code as on the screen.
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
            if (item.outlineWidth > 0 && item.kind == DrawKind::Sprite)
                EmitOutlinedGlyph(item, proj);
            else
                EmitRect(item, proj, false, item.color);
            break;
        case DrawKind::TrackStrip:
        case DrawKind::Line:
        case DrawKind::Trail:
            // A strip that stays the same is built once, in world units, and kept.
            if (item.revision && item.space == DrawSpace::World)
                EmitStaticStrip(list, item, proj);
            else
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

// Picks the cheapest way to draw the shape, in this order: a solid texture becomes a flat colour,
// a texture with like columns becomes bands of vertex colours, a large picture with a plain middle
// is split, and the rest is one quad. The order matters, as the solid case clears the texture that
// the later tests look at.
void GlesRenderer::EmitRect(const DrawItem& item, const Projection& proj, bool ball, const Rgba& color) {
    if (item.size.x <= 0 || item.size.y <= 0 || color.a <= 0) return;
    const GlesTexture* tex = Texture(item.texture);
    float rad = item.rotation * kDegToRad, cs = std::cos(rad), sn = std::sin(rad);
    float hx = item.size.x * 0.5f, hy = item.size.y * 0.5f;
    Vec2 c = proj.Point(item.position);
    // The vectors from the centre to the middle of two neighbouring sides, turned and projected. A
    // corner is the centre plus or minus each: for an unrotated 4 by 2 item, corner (1, 1) lies 2
    // and 1 units away.
    Vec2 ax = proj.Axis(cs * hx, sn * hx), ay = proj.Axis(-sn * hy, cs * hy);
    const float widthPx = 2 * hx * proj.scale, heightPx = 2 * hy * proj.scale;
    auto corner = [&](float sx, float sy) {
        return Vec2{c.x + ax.x * sx + ay.x * sy, c.y + ax.y * sx + ay.y * sy};
    };

    Rgba tint = color;
    if (!ball && tex && tex->solid) {
        // One colour all over: no texture to read.
        tint = color * tex->solidColor;
        // From here on the item counts as untextured, so it takes the flat path and can be opaque
        // by its tint alone.
        tex = nullptr;
    }
    // EmitBands does not repeat the texture and walks its rows upwards, so the rows shown must lie
    // within 0 to 1 and run forwards.
    if (!ball && tex && tex->columnsAlike && item.textureOffset.y >= 0 &&
        item.textureOffset.y + item.textureTiling.y <= 1 && item.textureTiling.y > 0) {
        EmitBands(item, *tex, c, ax, ay);
        return;
    }
    auto uv = [&](float sx, float sy) {
        if (!tex) return Vec2{};
        return Vec2{((sx + 1) * 0.5f) * item.textureTiling.x + item.textureOffset.x,
                    ((sy + 1) * 0.5f) * item.textureTiling.y + item.textureOffset.y};
    };
    if (ball) {
        // Balls read their picture by the shape's position; its edge shows what is behind.
        const bool shrink = float(kBallPictureSize) > 2 * std::max(std::min(widthPx, heightPx), 1.0f);
        // The fading edge needs blending even for an opaque ball. The corners carry -1 to 1 as the
        // position within the shape.
        Use(tex ? ShadeMode::PaintedBall : ShadeMode::Ball, tex ? tex->id : 0, true, shrink);
        auto vertex = [&](float sx, float sy) { return Vertex(corner(sx, sy), uv(sx, sy), tint, sx, sy, 0); };
        AddQuad(vertex(-1, -1), vertex(1, -1), vertex(1, 1), vertex(-1, 1));
        return;
    }
    // A rectangle hides what is behind it when it and its texture are opaque.
    const bool opaque = tint.a >= 1 && (!tex || tex->opaque);
    // The texture counts as shrunk when more than two texels fall on a pixel. With a tiling of 1,
    // 256 texels over 100 pixels pass the test (256 > 200), and over 128 pixels they do not. One
    // direction is enough.
    const bool shrink = tex && tex->mipmapped &&
                        (float(tex->width) * std::fabs(item.textureTiling.x) > 2 * std::max(widthPx, 1.0f) ||
                         float(tex->height) * std::fabs(item.textureTiling.y) > 2 * std::max(heightPx, 1.0f));
    auto vertex = [&](float sx, float sy) { return Vertex(corner(sx, sy), uv(sx, sy), tint, 0, 0, 0); };
    // A large picture with a plain middle (a panel, a disc): the middle is drawn flat and only
    // the border around it reads the texture.
    if (tex && tex->hasCore && !shrink && widthPx * heightPx > kCoreMinPixels && item.textureTiling.x != 0 &&
        item.textureTiling.y != 0) {
        // From texels to the quad's -1..1.
        auto side = [](float texel, int size, float tiling, float offset) {
            // Undoes the mapping from quad to texture: texel 64 of 256, with tiling 1 and offset
            // 0, gives 0.25 * 2 - 1 = -0.5. The division is why a tiling of zero was ruled out
            // above. Clamping cuts off the part of the core outside the quad.
            return std::clamp(((texel / float(size) - offset) / tiling) * 2 - 1, -1.0f, 1.0f);
        };
        float s0 = side(float(tex->coreX0), tex->width, item.textureTiling.x, item.textureOffset.x);
        float s1 = side(float(tex->coreX1), tex->width, item.textureTiling.x, item.textureOffset.x);
        float t0 = side(float(tex->coreY0), tex->height, item.textureTiling.y, item.textureOffset.y);
        float t1 = side(float(tex->coreY1), tex->height, item.textureTiling.y, item.textureOffset.y);
        // A negative tiling mirrors the picture, which turns the core's sides around.
        if (s0 > s1) std::swap(s0, s1);
        if (t0 > t1) std::swap(t0, t1);
        if ((s1 - s0) * (t1 - t0) > 1.0f) {  // a quarter of the quad or more
            Use(ShadeMode::Textured, tex->id, !opaque, false, false, White(tint));
            auto piece = [&](float a0, float b0, float a1, float b1) {
                if (a1 > a0 && b1 > b0)
                    AddQuad(vertex(a0, b0), vertex(a1, b0), vertex(a1, b1), vertex(a0, b1));
            };
            // Two full-width pieces below and above the core, then one on either side of it. They
            // meet without overlapping, so a translucent picture is not blended twice anywhere.
            // Pieces without area are left out.
            piece(-1, -1, 1, t0);
            piece(-1, t1, 1, 1);
            piece(-1, t0, s0, t1);
            piece(s1, t0, 1, t1);
            const Rgba core = tint * tex->coreColor;
            // The core is judged by its own alpha, so a picture with a soft border can still have
            // a middle that hides what is behind it.
            Use(ShadeMode::Flat, 0, core.a < 1);
            auto flat = [&](float sx, float sy) { return Vertex(corner(sx, sy), {}, core, 0, 0, 0); };
            AddQuad(flat(s0, t0), flat(s1, t0), flat(s1, t1), flat(s0, t1));
            return;
        }
    }
    Use(tex ? ShadeMode::Textured : ShadeMode::Flat, tex ? tex->id : 0, !opaque, shrink, false, White(tint));
    AddQuad(vertex(-1, -1), vertex(1, -1), vertex(1, 1), vertex(-1, 1));
}

// Needs what EmitRect checked before the call: like columns, rows within 0 to 1 and a positive
// tiling. The vectors ax and ay are the half sides on the screen.
void GlesRenderer::EmitBands(const DrawItem& item, const GlesTexture& tex, Vec2 center, Vec2 ax, Vec2 ay) {
    // One band per straight stretch of the texture's rows: vertex colours interpolate along it
    // as the texture's filtering would, and flat pixels cost a fraction of sampled ones.
    const Image& img = *tex.image;
    const int rows = img.height;
    const float v0 = item.textureOffset.y, v1 = v0 + item.textureTiling.y;
    auto colorAt = [&](float v) {
        // Texel centres lie half a row in, as in linear filtering. With 4 rows, v = 0.5 gives 1.5,
        // which is rows 1 and 2 in equal parts. Beyond the first and last centres the colour stays
        // constant.
        float f = std::clamp(v * float(rows) - 0.5f, 0.0f, float(rows - 1));
        int r0 = int(f), r1 = std::min(r0 + 1, rows - 1);
        float t = f - float(r0);
        // Column 0 stands for the whole row, since the columns are alike.
        Rgba a = img.Pixel(0, r0), b = img.Pixel(0, r1);
        return item.color * Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                                 a.a + (b.a - a.a) * t};
    };
    const bool opaque = tex.opaque && item.color.a >= 1;
    Use(ShadeMode::Flat, 0, !opaque);
    auto sideAt = [&](float v) { return ((v - v0) / (v1 - v0)) * 2 - 1; };
    auto corner = [&](float sx, float sy) {
        return Vec2{center.x + ax.x * sx + ay.x * sy, center.y + ax.y * sx + ay.y * sy};
    };
    float va = v0;
    Rgba ca = colorAt(va);
    // Bend rows must be in rising order; the extra last round closes the final band at v1. With 10
    // rows and bends at 2 and 7, the range 0 to 1 is cut at 0.25 and 0.75 into three bands.
    for (size_t k = 0; k <= tex.bendRows.size() && va < v1; ++k) {
        // The next bend's row centre past va, or the end.
        float vb = k < tex.bendRows.size() ? (float(tex.bendRows[k]) + 0.5f) / float(rows) : v1;
        // Bends before the visible part, or right at its start, would give a band without height.
        if (vb <= va) continue;
        vb = std::min(vb, v1);
        Rgba cb = colorAt(vb);
        float sa = sideAt(va), sb = sideAt(vb);
        AddQuad(Vertex(corner(-1, sa), {}, ca, 0, 0, 0), Vertex(corner(1, sa), {}, ca, 0, 0, 0),
                Vertex(corner(1, sb), {}, cb, 0, 0, 0), Vertex(corner(-1, sb), {}, cb, 0, 0, 0));
        va = vb;
        // The next band starts with the very colour this one ended in, so no seam shows between
        // them.
        ca = cb;
    }
}

// Settles what a strip is drawn with before it is built: texture, tint and whether the texture is
// shrunk. A solid texture goes into the tint, and the strip then counts as untextured.
GlesRenderer::StripLook GlesRenderer::LookOf(const DrawItem& item, float widthPx, float pixelsPerUnit) {
    StripLook look{Texture(item.texture), item.color, false};
    if (look.texture && look.texture->solid) {
        look.tint = look.tint * look.texture->solidColor;
        look.texture = nullptr;
    }
    if (look.texture && look.texture->mipmapped) {
        // Along: the texture repeats once per unit of length times the tiling; across: once.
        look.shrink =
            float(look.texture->width) * std::fabs(item.textureTiling.x) >
                2 * std::max(pixelsPerUnit, 1e-3f) ||
            float(look.texture->height) * std::fabs(item.textureTiling.y) > 2 * std::max(widthPx, 1.0f);
    }
    return look;
}

// Builds the strip anew in screen pixels and adds its quads to the shared batches. Strips with
// fewer than two points have no segment to draw.
void GlesRenderer::EmitStrip(const DrawList& list, const DrawItem& item, const Projection& proj) {
    std::span<const DrawVertex> points = list.Vertices(item);
    if (points.size() < 2 || item.color.a <= 0) return;
    float thinnest = points[0].width;
    // A strip has one filtering choice for its whole length, so the narrowest point, where the
    // texture is squeezed most, decides it.
    for (const DrawVertex& v : points) thinnest = std::min(thinnest, std::fabs(v.width));
    const StripLook look = LookOf(item, thinnest * proj.scale, proj.scale);
    BuildStrip(points, item, proj, 1, look);
    Use(look.texture ? ShadeMode::Textured : ShadeMode::Flat, look.texture ? look.texture->id : 0, true,
        look.shrink);
    // Middle and edges share one look here, so they go into the same kind of batch, middle first.
    for (const std::vector<BatchVertex>* part : {&_stripInner, &_stripEdges})
        for (size_t q = 0; q + 3 < part->size(); q += 4)
            AddQuad((*part)[q], (*part)[q + 1], (*part)[q + 2], (*part)[q + 3]);
}

// Keeps a vertex buffer per source and rebuilds it when something baked into it has changed.
// Otherwise it just adds two batches that refer to the buffer, so a moving camera costs no new
// vertices.
void GlesRenderer::EmitStaticStrip(const DrawList& list, const DrawItem& item, const Projection& proj) {
    std::span<const DrawVertex> points = list.Vertices(item);
    if (points.size() < 2 || item.color.a <= 0) return;
    auto it = std::find_if(_staticStrips.begin(), _staticStrips.end(),
                           [&](const StaticStrip& s) { return s.source == item.source; });
    if (it == _staticStrips.end()) {
        _staticStrips.push_back({});
        // Adding an entry may move the list, so the iterator is taken again.
        it = _staticStrips.end() - 1;
        it->source = item.source;
    }
    StaticStrip& strip = *it;
    // Noted even when nothing is rebuilt, so the entry shows when it was last in use.
    strip.seen = _frame;
    // The scale is compared because the edge's width and the simplification are measured in
    // pixels. Colour, tiling and offset are baked into the vertices. The camera's position is not
    // compared, as it does not change the buffer.
    const bool same = strip.buffer && strip.revision == item.revision && strip.pixelsPerUnit == proj.scale &&
                      strip.color == item.color && strip.texture == item.texture &&
                      strip.tiling == item.textureTiling && strip.offset == item.textureOffset &&
                      strip.textureRevision == TextureRevision(item.texture);
    if (!same) {
        float thinnest = points[0].width;
        for (const DrawVertex& v : points) thinnest = std::min(thinnest, std::fabs(v.width));
        const StripLook look = LookOf(item, thinnest * proj.scale, proj.scale);
        // In world units: the camera's placement is applied as the buffer is drawn.
        Projection world;
        world.scale = 1;
        // Points that lie within a quarter pixel of the line through their neighbours add
        // nothing but thin quads, which a software GL shades at a good extra cost.
        const float tolerance = 0.25f / std::max(proj.scale, 1e-3f);
        _simplified.clear();
        size_t anchor = 0;
        _simplified.push_back(points[0]);
        // From each kept point, reaches as far ahead as the points in between still lie on a
        // straight line, keeps the point reached and goes on from there. At least the next point
        // is taken each time, so the loop ends, and it ends on the strip's last point.
        while (anchor + 1 < points.size()) {
            size_t end = anchor + 1;
            for (size_t next = end + 1; next < points.size(); ++next) {
                const Vec3 a = points[anchor].position, b = points[next].position;
                const Vec3 ab = b - a;
                const float len2 = Vec3::Dot(ab, ab);
                // A zero length, as when the strip returns to its anchor, gives no line to measure
                // against and would divide by zero below. Width and colour must be equal too,
                // since a single quad could not show a change in between.
                bool straight = len2 > 0 && points[next].width == points[anchor].width &&
                                points[next].color == points[anchor].color;
                for (size_t k = anchor + 1; k < next && straight; ++k) {
                    const Vec3 ak = points[k].position - a;
                    // How far along the line the point lies, from 0 to 1. What remains after
                    // taking that part away is its distance from the line. Points outside 0 to 1
                    // double back and are kept.
                    const float t = Vec3::Dot(ak, ab) / len2;
                    const Vec3 off = ak - ab * t;
                    // Squared lengths are compared to save a root. At 50 pixels per unit, the
                    // quarter pixel is 0.005 units.
                    straight = t > 0 && t < 1 && Vec3::Dot(off, off) <= tolerance * tolerance &&
                               points[k].width == points[anchor].width &&
                               points[k].color == points[anchor].color;
                }
                if (!straight) break;
                end = next;
            }
            _simplified.push_back(points[end]);
            anchor = end;
        }
        // Edges a pixel and a half wide read only the texture's edge rows: when those are one
        // colour all along, the edges need no texture.
        const bool flatEdges = look.texture && look.texture->edgeRowsSolid && item.textureTiling.y == 1 &&
                               item.textureOffset.y == 0;
        // Positions stay in world units, while the scale tells BuildStrip how many pixels a unit
        // makes, so the edges still fade over a pixel and a half on the screen.
        BuildStrip(_simplified, item, world, proj.scale, look, flatEdges);
        // Remembers the values that the next call compares, together with what the batches need.
        strip.revision = item.revision;
        strip.pixelsPerUnit = proj.scale;
        strip.color = item.color;
        strip.texture = item.texture;
        strip.textureRevision = TextureRevision(item.texture);
        strip.tiling = item.textureTiling;
        strip.offset = item.textureOffset;
        strip.gl = look.texture ? look.texture->id : 0;
        strip.mode = look.texture ? ShadeMode::Textured : ShadeMode::Flat;
        strip.edgeMode = flatEdges ? ShadeMode::Flat : strip.mode;
        strip.shrink = look.shrink;
        strip.innerOpaque = look.tint.a >= 1 && (!look.texture || look.texture->opaque);
        // With white vertices the texels come out as they are, and the batch can say so.
        strip.innerPlain = strip.mode == ShadeMode::Textured &&
                           std::all_of(_stripInner.begin(), _stripInner.end(), [](const BatchVertex& v) {
                               return v.r == 255 && v.g == 255 && v.b == 255 && v.a == 255;
                           });
        strip.innerQuads = uint32_t(_stripInner.size() / 4);
        strip.edgeQuads = uint32_t(_stripEdges.size() / 4);
        // One buffer holds both parts, the middle first, which is why the edge batch starts at
        // quad innerQuads. The counts have to be taken before the two are joined.
        _stripInner.insert(_stripInner.end(), _stripEdges.begin(), _stripEdges.end());
        if (!strip.buffer) glGenBuffers(1, &strip.buffer);
        glBindBuffer(GL_ARRAY_BUFFER, strip.buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_stripInner.size() * sizeof(BatchVertex)),
                     _stripInner.data(), GL_STATIC_DRAW);
        // Fragments as the strip covers the screen now; the camera's small moves leave it near.
        strip.fragments = 0;
        // Coverage is counted in whole screens: 0.5 means half the screen's pixels.
        const float screen = std::max(float(_screenWidth) * float(_screenHeight), 1.0f);
        for (size_t q = 0; q + 3 < _stripInner.size(); q += 4) {
            Vec2 quad[4];
            for (int k = 0; k < 4; ++k) {
                const BatchVertex& v = _stripInner[q + size_t(k)];
                // The buffer is in world units, so the camera's projection is applied here to
                // measure the quads on the screen.
                quad[k] = proj.Point({v.x, v.y, item.position.z});
            }
            strip.fragments += ClippedArea(quad, float(_screenWidth), float(_screenHeight)) / screen;
        }
    }
    // The whole middle hides what is under it; only the fading edges blend.
    _batches.push_back({strip.mode, !strip.innerOpaque, strip.shrink, strip.gl, 0, strip.innerQuads,
                        strip.buffer, false, strip.innerPlain});
    // The edges follow the middle in the same buffer. They blend even when the middle is opaque,
    // and have no texture when the edge rows' colour is already in their vertices.
    _batches.push_back({strip.edgeMode, true, strip.shrink, strip.edgeMode == ShadeMode::Flat ? 0 : strip.gl,
                        strip.innerQuads, strip.edgeQuads, strip.buffer});
    _stats.quads += int(strip.innerQuads + strip.edgeQuads);
    if (_countFragments) _stats.fragments[size_t(strip.mode)] += strip.fragments;
}

// Quads of a strip into _stripInner (the whole middle) and _stripEdges (the fading edges),
// in the projection's units, of which `pixels` make a pixel.
void GlesRenderer::BuildStrip(std::span<const DrawVertex> points, const DrawItem& item,
                              const Projection& proj, float pixels, const StripLook& look, bool flatEdges) {
    // The lists are shared by all strips, so a caller must use the result before the next strip is
    // built. If the points all lie on one spot there is no direction to follow, and the quad lists
    // stay empty.
    _stripInner.clear();
    _stripEdges.clear();
    _stripPoints.clear();
    _stripWidths.clear();
    for (const DrawVertex& v : points) {
        _stripPoints.push_back(proj.Point(v.position));
        _stripWidths.push_back(std::fabs(v.width) * proj.scale);
    }
    const GlesTexture* tex = look.texture;
    const Rgba tint = look.tint;
    const size_t n = _stripPoints.size();
    // A thousandth of a pixel, in the projection's units. Shorter segments have no reliable
    // direction.
    const float kMinSegment = 1e-3f / pixels;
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
        // Steps past neighbours that coincide with the point until one is far enough away to give
        // a direction.
        for (size_t k = i; k > 0 && !hasIn; --k) hasIn = direction(k - 1, i, in);
        for (size_t k = i + 1; k < n && !hasOut; ++k) hasOut = direction(i, k, outDir);
        if (!hasIn && !hasOut) return false;
        // At the strip's ends only one side has a direction. Using it for both cuts the end off
        // square.
        if (!hasIn) in = outDir;
        if (!hasOut) outDir = in;
        Vec2 t{in.x + outDir.x, in.y + outDir.y};
        float tl = std::sqrt(t.x * t.x + t.y * t.y);
        // When the strip turns straight back, the two directions cancel out and have no bisector,
        // so the outgoing one is used.
        t = tl < 1e-4f ? outDir : Vec2{t.x / tl, t.y / tl};
        Vec2 normal{-t.y, t.x};
        // The cosine of half the turn. A right angle gives 0.707, so the offset grows by 1.414 and
        // the width holds through the bend. The floor of 0.5 stops the growth at twice the half
        // width, which is reached at a turn of 120 degrees.
        float cosHalf = normal.x * -outDir.y + normal.y * outDir.x;
        float mitre = 1.0f / std::max(cosHalf, 0.5f);
        float half = _stripWidths[i] * 0.5f * mitre;
        out = {normal.x * half, normal.y * half};
        return true;
    };
    // How far in from each edge the strip is whole: its edges fade out over a pixel and a half
    // (a thin line fades from its middle).
    const float feather = 1.5f / pixels;
    auto innerAt = [&](size_t i) {
        float half = _stripWidths[i] * 0.5f;
        // A fraction of the half width: with 10 pixels to a side, (10 - 1.5) / 10 = 0.85. Zero
        // means that the two fading edges meet in the middle.
        return half > feather ? (half - feather) / half : 0.0f;
    };

    Vec2 prevOffset{};
    if (!offsetAt(0, prevOffset)) return;
    for (size_t i = 0; i + 1 < n; ++i) {
        Vec2 nextOffset{};
        if (!offsetAt(i + 1, nextOffset)) return;
        Vec2 unused{};
        // A segment without length gives no quad, but the offset still moves on below.
        // Neighbouring quads share the offset at their common point, so no gap opens at bends.
        if (direction(i, i + 1, unused)) {
            const DrawVertex& va = points[i];
            const DrawVertex& vb = points[i + 1];
            Rgba ca = tint * va.color, cb = tint * vb.color;
            // The outer side keeps the colour and loses just its alpha, so the edge fades without
            // turning darker.
            Rgba ca0{ca.r, ca.g, ca.b, 0}, cb0{cb.r, cb.g, cb.b, 0};
            float ia = innerAt(i), ib = innerAt(i + 1);
            auto uv = [&](float u, float across) {
                if (!tex) return Vec2{};
                return Vec2{u * item.textureTiling.x + item.textureOffset.x,
                            across * item.textureTiling.y + item.textureOffset.y};
            };
            Vec2 a = _stripPoints[i], b = _stripPoints[i + 1];
            // At `side` (-1 to 1 across) of point a or b.
            auto at = [](Vec2 p, Vec2 offset, float side) {
                return Vec2{p.x + offset.x * side, p.y + offset.y * side};
            };
            auto across = [](float side) { return (side + 1) * 0.5f; };
            // Three lanes: the fading edge below, the whole middle, the fading edge above.
            const float sidesA[4] = {-1, -ia, ia, 1}, sidesB[4] = {-1, -ib, ib, 1};
            for (int lane = 0; lane < 3; ++lane) {
                if (lane != 1 && sidesA[lane] == sidesA[lane + 1] && sidesB[lane] == sidesB[lane + 1])
                    continue;
                // Thin at both ends means there is no whole middle. If one end is wider, the
                // middle is drawn and tapers to a point.
                if (lane == 1 && ia == 0 && ib == 0) continue;
                // The lower edge fades at its lower side and the upper edge at its upper side; the
                // middle has full colour on both.
                Rgba a0 = lane == 0 ? ca0 : ca, a1 = lane == 2 ? ca0 : ca;
                Rgba b0 = lane == 0 ? cb0 : cb, b1 = lane == 2 ? cb0 : cb;
                if (flatEdges && lane != 1) {
                    // The first row belongs to the lower edge and the second to the upper one.
                    // Multiplying it in here replaces the texture, which the flat batch does not
                    // read.
                    const Rgba& row = tex->edgeRows[lane == 0 ? 0 : 1];
                    a0 = a0 * row;
                    a1 = a1 * row;
                    b0 = b0 * row;
                    b1 = b1 * row;
                }
                float sa0 = sidesA[lane], sa1 = sidesA[lane + 1], sb0 = sidesB[lane], sb1 = sidesB[lane + 1];
                std::vector<BatchVertex>& to = lane == 1 ? _stripInner : _stripEdges;
                to.push_back(Vertex(at(a, prevOffset, sa0), uv(va.u, across(sa0)), a0, 0, 0, 0));
                to.push_back(Vertex(at(b, nextOffset, sb0), uv(vb.u, across(sb0)), b0, 0, 0, 0));
                to.push_back(Vertex(at(b, nextOffset, sb1), uv(vb.u, across(sb1)), b1, 0, 0, 0));
                to.push_back(Vertex(at(a, prevOffset, sa1), uv(va.u, across(sa1)), a1, 0, 0, 0));
            }
        }
        prevOffset = nextOffset;
    }
}

void GlesRenderer::EmitParticles(const DrawList& list, const DrawItem& item, const Projection& proj) {
    std::span<const DrawParticle> particles = list.Particles(item);
    if (particles.empty()) return;
    // Untextured particles are soft round spots.
    const GlesTexture* own = Texture(item.texture);
    // The built-in dot stands in for a missing texture and is shown whole, whatever the item's
    // tiling and offset.
    const GLuint texture = own ? own->id : _dotTexture;
    const int texels = own ? std::max(own->width, own->height) : kDotPictureSize;
    const bool mipmapped = own ? own->mipmapped : _dotMipmapped;
    Vec2 uv0 = own ? item.textureOffset : Vec2{0, 0};
    Vec2 uv1 =
        own ? Vec2{item.textureOffset.x + item.textureTiling.x, item.textureOffset.y + item.textureTiling.y}
            : Vec2{1, 1};
    for (const DrawParticle& p : particles) {
        Rgba c = item.color * p.color;
        // Skipped before a batch is asked for, so invisible particles do not open one.
        if (p.size <= 0 || c.a <= 0) continue;
        // Asked for each particle because the filtering depends on its size: large and small ones
        // of one item may need different settings, and their order has to stay.
        Use(ShadeMode::Textured, texture, true, mipmapped && float(texels) > 2 * p.size * proj.scale);
        float rad = p.rotation * kDegToRad, cs = std::cos(rad), sn = std::sin(rad), h = p.size * 0.5f;
        Vec2 ctr = proj.Point(p.position);
        Vec2 ax = proj.Axis(cs * h, sn * h), ay = proj.Axis(-sn * h, cs * h);
        auto corner = [&](float sx, float sy) {
            return Vec2{ctr.x + ax.x * sx + ay.x * sy, ctr.y + ax.y * sx + ay.y * sy};
        };
        AddQuad(Vertex(corner(-1, -1), uv0, c, 0, 0, 0), Vertex(corner(1, -1), {uv1.x, uv0.y}, c, 0, 0, 0),
                Vertex(corner(1, 1), uv1, c, 0, 0, 0), Vertex(corner(-1, 1), {uv0.x, uv1.y}, c, 0, 0, 0));
    }
}

void GlesRenderer::EmitText(const DrawList& list, const DrawItem& item, const Projection& proj) {
    std::string_view text = list.Text(item);
    // Text waits until the font and its texture are there; until then nothing is drawn.
    if (text.empty() || item.size.y <= 0 || item.color.a <= 0 || !_font.Loaded() || !_fontTexture) return;
    Use(ShadeMode::Text, _fontTexture, true);
    // Layout in item units: the line height is the item's size, the font's ascent to descent.
    float k = item.size.y / SdfFont::kBakePixels;
    float pixelsPerBake = k * proj.scale;
    // The width of the smoothed edge, about 0.7 of a screen pixel, in the field's units. Text
    // drawn twice as large needs half as much. The limits keep very large text from getting a hard
    // edge and very small text from using more than half the field.
    float aa = std::clamp(0.7f * SdfFont::kAlphaPerPixel / std::max(pixelsPerBake, 1e-3f), 0.01f, 0.5f);
    // The outline's contour lies `outlineWidth` out from the glyph's, within the field's reach.
    float band = 0;
    BatchVertex ink{};
    if (item.outlineWidth > 0 && item.outline.a > 0) {
        // The outline's width is in item units: dividing by k gives baked pixels, and the factor
        // turns those into field units. Subtracting aa leaves room for the outline's own soft edge
        // within 0.48; when no room is left, the outline has no width.
        band = std::clamp(item.outlineWidth / k * SdfFont::kAlphaPerPixel, 0.0f, std::max(0.48f - aa, 0.0f));
        ink.outline[0] = Byte(item.outline.r);
        ink.outline[1] = Byte(item.outline.g);
        ink.outline[2] = Byte(item.outline.b);
        // The outline fades together with the text.
        ink.outline[3] = Byte(item.outline.a * item.color.a);
    }
    // Outlined and plain text share one batch, as the outline's width and colour travel in the
    // vertices. Both are zero for plain text.
    auto glyphVertex = [&](Vec2 p, Vec2 uv) {
        BatchVertex v = Vertex(p, uv, item.color, band, 0, aa);
        for (int c = 0; c < 4; ++c) v.outline[c] = ink.outline[c];
        return v;
    };
    float rad = item.rotation * kDegToRad, cs = std::cos(rad), sn = std::sin(rad);
    Vec2 ctr = proj.Point(item.position);
    // One unit long, unlike a rectangle's half sides, because glyphs are placed by their distance
    // from the item's position.
    Vec2 ax = proj.Axis(cs, sn), ay = proj.Axis(-sn, cs);
    auto place = [&](float x, float y) {
        return Vec2{ctr.x + ax.x * x + ay.x * y, ctr.y + ax.y * x + ay.y * y};
    };

    // A line break at the end counts as one more, empty line. The loop below visits that line too,
    // so the centring agrees with it.
    int lines = 1 + int(std::count(text.begin(), text.end(), '\n'));
    float lineAdvance = _font.LineAdvance() * k;
    // The block is centred on the position, each line on its capital height.
    float baseline = float(lines - 1) * lineAdvance * 0.5f - _font.CapHeight() * k * 0.5f;
    // With two lines, an advance of 10 and capitals 6 high, the baselines lie at 2 and -8. The
    // capitals' middles are then at 5 and -5, even about the position.
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        float width = _font.Measure(line) * k;
        float pen = item.align == TextAlign::Left     ? 0
                    : item.align == TextAlign::Center ? -width * 0.5f
                                                      : -width;
        // Starts over with each line, so no kerning is applied across a line break.
        uint32_t prev = 0;
        // NextCodepoint moves i forward itself, so the loop has no step of its own.
        for (size_t i = 0; i < line.size();) {
            uint32_t cp = SdfFont::NextCodepoint(line, i);
            const SdfFont::Glyph* g = _font.Find(cp);
            // A character that the font lacks takes no room, and kerning joins the glyphs on
            // either side of it.
            if (!g) continue;
            pen += _font.Kerning(prev, cp) * k;
            prev = cp;
            // Glyphs without a box, such as a space, just move the pen.
            if (g->hasBox) {
                float x0 = pen + g->left * k, x1 = x0 + g->width * k;
                float y1 = baseline + g->top * k, y0 = y1 - g->height * k;
                AddQuad(glyphVertex(place(x0, y0), g->uv0), glyphVertex(place(x1, y0), {g->uv1.x, g->uv0.y}),
                        glyphVertex(place(x1, y1), g->uv1), glyphVertex(place(x0, y1), {g->uv0.x, g->uv1.y}));
            }
            pen += g->advance * k;
        }
        baseline -= lineAdvance;
        // Steps over the line break. After the last line this passes the text's length and ends
        // the loop.
        start = end + 1;
    }
}

// Draws a glyph picture and its halo with one quad in the text mode. The second of the vertex's
// three extra numbers is 1 here and 0 in EmitText, and the other two carry the halo's reach and
// strength.
void GlesRenderer::EmitOutlinedGlyph(const DrawItem& item, const Projection& proj) {
    const GlesTexture* tex = Texture(item.texture);
    // A glyph with a clear fill is still drawn as long as its outline shows.
    if (!tex || item.size.x <= 0 || item.size.y <= 0 || (item.color.a <= 0 && item.outline.a <= 0)) return;
    Use(ShadeMode::Text, tex->id, true);
    // The halo's reach in the field's units: the width, and the half pixel by which the copies'
    // soft edges went beyond it.
    const float texelsPerPixel =
        std::fabs(item.textureTiling.x) * float(tex->width) / std::max(item.size.x * proj.scale, 1e-3f);
    // How much the field changes from one texel to the next, on a scale of 0 to 1.
    const float perTexel = float(kGlyphFieldEdge) / float(kGlyphFieldReach) / 255.0f;
    // The outline's width counts in screen pixels here, in item units in EmitText. A width of 1 at
    // two texels per pixel reaches 1.5 * 2 = 3 texels. The lower limit keeps the reach above zero.
    const float reach = std::clamp((item.outlineWidth + 0.5f) * texelsPerPixel * perTexel, 1e-3f, 0.5f);
    // What one copy takes off the light behind it, as a power of two.
    const float copy = -std::log2(1 - std::min(item.outline.a, 0.996f));
    // The strength above is 1 for an outline alpha of 0.5 and 2 for 0.75, so strengths add up
    // where copies would overlap. Its cap of 0.996 keeps the logarithm finite for an opaque
    // outline.
    float rad = item.rotation * kDegToRad, cs = std::cos(rad), sn = std::sin(rad);
    const float hx = item.size.x * 0.5f, hy = item.size.y * 0.5f;
    const Vec2 c = proj.Point(item.position);
    const Vec2 ax = proj.Axis(cs * hx, sn * hx), ay = proj.Axis(-sn * hy, cs * hy);
    auto vertex = [&](float sx, float sy) {
        const Vec2 uv{((sx + 1) * 0.5f) * item.textureTiling.x + item.textureOffset.x,
                      ((sy + 1) * 0.5f) * item.textureTiling.y + item.textureOffset.y};
        BatchVertex v = Vertex({c.x + ax.x * sx + ay.x * sy, c.y + ax.y * sx + ay.y * sy}, uv, item.color,
                               reach, 1, copy);
        v.outline[0] = Byte(item.outline.r);
        v.outline[1] = Byte(item.outline.g);
        v.outline[2] = Byte(item.outline.b);
        // Unlike in EmitText, the outline's alpha is not multiplied by the fill's, so the halo
        // does not fade with it here.
        v.outline[3] = Byte(item.outline.a);
        return v;
    };
    AddQuad(vertex(-1, -1), vertex(1, -1), vertex(1, 1), vertex(-1, 1));
}

}  // namespace eng
