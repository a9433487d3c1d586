// The GLES2 renderer's frame: set-up, batching and submission. Turning each kind of item
// into quads lives in GlesRendererItems.cpp.
#include "engine/backend/gles/GlesRenderer.h"

#include <GLES2/gl2ext.h>
#ifndef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/backend/gles/GlesTarget.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/TextureLibrary.h"

namespace eng {

namespace {

// Draws a frame's list of items with OpenGL ES: items become quads in a vertex list, neighbours
// with the same state share a batch, and Flush sends the batches. Render steers this. It sizes the
// ball stamps, decides by a byte key whether the unmoving run at the bottom of the list can come
// from a stored layer, emits the other items, and fills the off-screen targets before the screen.
// Use has to open a batch before AddQuad can fill it. The `_still...` members carry the layer's
// state from one frame to the next.
template <typename T>
void Put(std::string& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof(T));
}
// The overloads for structs add one float after another, so only the values enter the key and
// never any padding between them.
void Put(std::string& key, const Rgba& c) {
    for (float f : {c.r, c.g, c.b, c.a}) Put(key, f);
}
void Put(std::string& key, const Vec2& v) {
    Put(key, v.x);
    Put(key, v.y);
}
void Put(std::string& key, const Vec3& v) {
    Put(key, v.x);
    Put(key, v.y);
    Put(key, v.z);
}

// The key must have held this many frames before the layer is drawn: while the camera shakes
// (a new key each frame) the items are drawn live rather than into the layer every frame.
constexpr int kStillHold = 1;

}  // namespace

// Area in pixels of the part of a quad that lies within (0, 0) to (w, h), found by cutting the
// polygon at one edge after another. A convex quad gains at most one corner per edge, 8 in all,
// which fits the buffers. A quad from x = -10 to 10 and y = 0 to 10 on a 100 x 100 screen gives
// 100, half of its 200.
float GlesRenderer::ClippedArea(const Vec2 (&quad)[4], float w, float h) {
    Vec2 buf[2][12];
    int n = 4;
    for (int i = 0; i < 4; ++i) buf[0][i] = quad[i];
    int from = 0;
    // One edge of the rectangle at a time: keep what is inside it.
    for (int edge = 0; edge < 4 && n > 0; ++edge) {
        auto inside = [&](Vec2 p) {
            switch (edge) {
                case 0:
                    return p.x >= 0;
                case 1:
                    return p.x <= w;
                case 2:
                    return p.y >= 0;
                default:
                    return p.y <= h;
            }
        };
        // Called only for two points on opposite sides of the edge, so the divisor is never zero.
        auto cross = [&](Vec2 p, Vec2 q) {
            float t = edge == 0   ? (0 - p.x) / (q.x - p.x)
                      : edge == 1 ? (w - p.x) / (q.x - p.x)
                      : edge == 2 ? (0 - p.y) / (q.y - p.y)
                                  : (h - p.y) / (q.y - p.y);
            return Vec2{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
        };
        int m = 0;
        const Vec2* in = buf[from];
        Vec2* out = buf[1 - from];
        for (int i = 0; i < n; ++i) {
            Vec2 p = in[i], q = in[(i + 1) % n];
            bool pin = inside(p), qin = inside(q);
            // A side that leaves the rectangle gives its start and the crossing, one that enters
            // gives the crossing alone; the inner end follows as the next side's start.
            if (pin) out[m++] = p;
            if (pin != qin) out[m++] = cross(p, q);
        }
        n = m;
        from = 1 - from;
    }
    // The sum over the corners is twice the area, with a sign that depends on the winding, hence
    // the fabs and the half.
    float area = 0;
    for (int i = 0; i < n; ++i) {
        Vec2 p = buf[from][i], q = buf[from][(i + 1) % n];
        area += p.x * q.y - q.x * p.y;
    }
    return std::fabs(area) * 0.5f;
}

// Gives 0 for no texture, no library or an id that the library does not find. Render sets
// `_library` anew each frame before this is used.
uint32_t GlesRenderer::TextureRevision(TextureId id) const {
    const eng::Texture* t = id && _library ? _library->Peek(id) : nullptr;
    return t ? t->revision : 0;
}

// The GL context must still be current, since the buffers, textures and programs are deleted
// through it.
GlesRenderer::~GlesRenderer() {
    _textures.Release();
    if (_fontTexture) glDeleteTextures(1, &_fontTexture);
    if (_vertexBuffer) glDeleteBuffers(1, &_vertexBuffer);
    if (_indexBuffer) glDeleteBuffers(1, &_indexBuffer);
    for (const StaticStrip& strip : _staticStrips)
        if (strip.buffer) glDeleteBuffers(1, &strip.buffer);
    if (_ballTexture) glDeleteTextures(1, &_ballTexture);
    if (_dotTexture) glDeleteTextures(1, &_dotTexture);
    ReleaseStillTarget();
    DeleteShadePrograms(_programs);
}

// Does nothing when already set up. Only failing shader programs or a GL error make it return
// false; a lacking font or stamp framebuffer is logged, and drawing goes on without it.
bool GlesRenderer::Init(const std::filesystem::path& fontFile, std::string& error) {
    if (Ready()) return true;
    if (!BuildShadePrograms(_programs, error)) return false;
    _saturationId = Material::PropertyId("_Saturation");
    _brightnessId = Material::PropertyId("_Brightness");

    // Every quad is two triangles of its four vertices; one index list serves every batch.
    std::vector<uint16_t> indices(size_t(kMaxQuadsPerDraw) * 6);
    for (uint32_t q = 0; q < kMaxQuadsPerDraw; ++q) {
        // Quad 1 has vertices 4 to 7 and gets the indices 4, 5, 6 and 4, 6, 7. The indices have 16
        // bits, so kMaxQuadsPerDraw must not exceed 16384.
        auto base = uint16_t(q * 4);
        uint16_t* i = &indices[size_t(q) * 6];
        i[0] = base;
        i[1] = uint16_t(base + 1);
        i[2] = uint16_t(base + 2);
        i[3] = base;
        i[4] = uint16_t(base + 2);
        i[5] = uint16_t(base + 3);
    }
    glGenBuffers(1, &_indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &_vertexBuffer);
    _textures.Init();
    // Big enough for the largest ball a phone shows without magnifying it.
    const Image ball = MakeLitBallImage(kBallPictureSize);
    _ballMipmapped = GlesTextureCache::Upload(_ballTexture, ball, TextureWrap::Clamp, true);
    // Without a framebuffer to draw stamps into, balls and what lies on them are drawn apiece.
    if (!_stamps.Init()) Log::Warning("Renderer: no framebuffer for ball stamps; balls are drawn apiece");
    _dotMipmapped =
        GlesTextureCache::Upload(_dotTexture, MakeSoftDotImage(kDotPictureSize), TextureWrap::Clamp, true);

    std::filesystem::path font = fontFile.empty() ? SdfFont::DefaultFontFile() : fontFile;
    if (font.empty())
        Log::Warning("Renderer: no font file found; text is not drawn");
    else if (_font.Load(font)) {
        GlesTextureCache::UploadAlpha(_fontTexture, SdfFont::AtlasWidth(), _font.AtlasHeight(),
                                      _font.AtlasAlpha().data());
        _fontRevision = _font.Revision();
    }
    _warnedNoFont = true;  // said once above

    _vertices.reserve(4096);
    _batches.reserve(64);
    _stripPoints.reserve(256);
    _stripWidths.reserve(256);
    _stripInner.reserve(1024);
    _stripEdges.reserve(1024);
#ifndef __EMSCRIPTEN__
    // GLES 3 copies one framebuffer into another; a software GL does it as a plain copy of rows.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // A version text "OpenGL ES 3.2 ..." gives 3 from atoi, which stops at the dot. Other forms of
    // the text, or none, leave the copy off.
    _stillCanBlit = version && std::strncmp(version, "OpenGL ES ", 10) == 0 && std::atoi(version + 10) >= 3;
    // Kept apart from `_stillCanBlit` because a refused trial copy later turns only this one off.
    _stillBlit = _stillCanBlit;
#endif
    // GL keeps an error until it is asked for, so this one test covers the calls above.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "GL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    return true;
}

// The size is never below 1 after a call, so Render can take a width of 0 or less to mean that no
// viewport has been set, and then uses the screen's size.
void GlesRenderer::SetViewport(int x, int y, int width, int height) {
    _viewportX = std::max(x, 0);
    _viewportY = std::max(y, 0);
    _viewportWidth = std::max(width, 1);
    _viewportHeight = std::max(height, 1);
}

// The order of the steps matters: slots are sized before balls are emitted, stamps are baked
// before anything that shows them is flushed, and the layer is filled before it is copied or drawn
// to the screen.
void GlesRenderer::Render(World& world, const DrawList& list) {
    if (!Ready()) return;
    _stats = {};
    _library = world.FindSystem<TextureLibrary>();
    const SceneLighting* lighting = world.FindSystem<SceneLighting>();
    _ambient = lighting ? lighting->AmbientColor() : SceneLighting::kDefaultAmbient;
    _screenWidth = Camera::ScreenWidth(world);
    _screenHeight = Camera::ScreenHeight(world);
    if (_viewportWidth <= 0) SetViewport(_screenWidth, _screenHeight);

    const Camera* camera = Camera::Viewing(world);
    Projection worldProj;
    // Without a camera the world items are skipped and the background is black; items in screen
    // space are still drawn.
    if (camera) {
        const Transform& t = camera->GetTransform();
        worldProj.pivot = t.Position();
        worldProj.right = t.Right();
        worldProj.up = t.Up();
        worldProj.origin = {float(_screenWidth) * 0.5f, float(_screenHeight) * 0.5f};
        // Pixels per world unit, the orthographic size being half the view's height: 1080 pixels
        // and a size of 5 give 108.
        worldProj.scale = float(_screenHeight) / (2.0f * camera->OrthographicSize());
    }
    _worldProjection = worldProj;
    Projection screenProj;
    Rgba bg = camera ? camera->BackgroundColor() : Rgba::Black();
    // Raised before any item is emitted, since strips drawn now are marked with this number and
    // those with another are deleted at the end.
    ++_frame;

    _vertices.clear();
    _batches.clear();
    _stampVertices.clear();
    _stampBatches.clear();
    _stampSlots.clear();
    const std::vector<DrawItem>& items = list.Items();
    // Stamp slots as large as this frame's balls need, before any is given out: the many slots
    // for the largest ball with something on it (the chain's), a few large ones for the
    // largest of all (a bare ball larger than the chain's: the cannon's base, the hole).
    int slot = 0, large = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& ball = items[i];
        // Only round, opaque, untextured balls are measured for stamps.
        if (ball.kind != DrawKind::Circle || ball.size.x != ball.size.y || ball.size.x <= 0 || ball.texture ||
            ball.color.a < 1)
            continue;
        const int side = GlesStampAtlas::SlotFor(
            ball.size.x * (ball.space == DrawSpace::World ? worldProj.scale : screenProj.scale));
        if (side > GlesStampAtlas::kMaxSlotSize) continue;
        large = std::max(large, side);
        // An item directly behind the ball in the list, with the same space, layer and order,
        // counts as lying on it.
        const DrawItem* on = i + 1 < items.size() ? &items[i + 1] : nullptr;
        if (on && (on->kind == DrawKind::Sprite || on->kind == DrawKind::Text) && on->space == ball.space &&
            on->layer == ball.layer && on->order == ball.order)
            slot = std::max(slot, side);
    }
    _stamps.Fit(slot, large);
    // Emits the items from `from` up to `to`. A ball may take the items after it into its stamp,
    // and these are then skipped but counted: if ball 5 takes 2 items, the loop goes on at 8 and
    // the count rises by 3.
    auto emit = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const DrawItem& item = items[i];
            if (item.space == DrawSpace::World && !camera) continue;
            const Projection& proj = item.space == DrawSpace::World ? worldProj : screenProj;
            if (item.kind == DrawKind::Circle) {
                const size_t taken = EmitBall(list, i, proj);
                _stats.items += int(taken);
                i += taken;
            } else {
                EmitItem(list, item, proj);
            }
            ++_stats.items;
        }
    };

    // The still run at the bottom of the list: copied from the layer while its key holds.
    size_t still = 0;
    if (_stillOn)
        // Not balls: a ball takes the items that lie on it into its stamp.
        while (still < items.size() && items[still].still && items[still].kind != DrawKind::Circle &&
               (items[still].space != DrawSpace::World || camera))
            ++still;
    bool useLayer = false, rebuild = false;
    if (still > 0) {
        // With a new key in frame 1 the items are drawn live, frame 2 finds the same key and
        // builds the layer, and from frame 3 on it is reused until the key changes.
        StillKey(list, still, bg, _stillKey);
        _stillHeld = _stillKey == _stillLastKey ? _stillHeld + 1 : 0;
        // Swapping instead of copying keeps both strings' memory. From here on `_stillLastKey` is
        // this frame's key.
        std::swap(_stillKey, _stillLastKey);
        // A layer may be reused even right after the key changed, if it changed back to what the
        // layer shows.
        if (_stillValid && _stillLastKey == _stillLayerKey)
            useLayer = true;
        else if (_stillHeld >= kStillHold)
            rebuild = useLayer = EnsureStillTarget();
    } else if (_stillTexture) {
        // Nothing still to keep (another scene): the layer's memory goes.
        ReleaseStillTarget();
    }
    if (rebuild) {
        // Emitting appends to `_vertices` and `_batches`, so the layer's own lists take their
        // place for a moment. The second swap puts the frame's lists back, still empty, and leaves
        // the layer's quads in the `_still` ones.
        std::swap(_vertices, _stillVertices);
        std::swap(_batches, _stillBatches);
        _vertices.clear();
        _batches.clear();
        emit(0, still);
        std::swap(_vertices, _stillVertices);
        std::swap(_batches, _stillBatches);
    }
    if (useLayer) {
        // On a rebuild the emit above has already counted these items.
        if (!rebuild) _stats.items += int(still);
        _stats.stillItems = int(still);
        // Their static strips are not drawn meanwhile but stay for the next drawing.
        for (size_t i = 0; i < still; ++i)
            for (StaticStrip& s : _staticStrips)
                if (s.source == items[i].source) s.seen = _frame;
        if (!_stillBlit) {
            // An opaque quad texel for pixel; the layer's first row is the screen's top.
            Use(ShadeMode::Textured, _stillTexture, false, false, false, true);
            // Screen y = 0 is the bottom here and takes v = 1, the layer's last row, because the
            // layer is drawn upside down.
            const float w = float(_screenWidth), h = float(_screenHeight);
            auto corner = [](float x, float y, float u, float v) {
                return BatchVertex{x, y, u, v, 255, 255, 255, 255, 0, 0, 0, {0, 0, 0, 0}};
            };
            AddQuad(corner(0, 0, 0, 1), corner(w, 0, 1, 1), corner(w, h, 1, 0), corner(0, h, 0, 0));
        } else if (_countFragments) {
            // The copy touches each pixel of the view once, so it counts as one full screen of
            // textured drawing.
            _stats.fragments[size_t(ShadeMode::Textured)] += 1;
        }
    }
    // Comes after the layer's quad, so that everything else lies on top of it.
    emit(useLayer ? still : 0, items.size());
    // Only now is it known which stamps the frame needs. Both flushes below may show them, so they
    // have to be ready first.
    if (!_stampSlots.empty()) BakeStamps();
    if (rebuild) {
        // The layer has the viewport's size but is drawn in screen coordinates, so it holds the
        // pixels that the screen would have got.
        glBindFramebuffer(GL_FRAMEBUFFER, _stillFramebuffer);
        glViewport(0, 0, _stillWidth, _stillHeight);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        Flush(_stillVertices, _stillBatches, _screenWidth, _screenHeight, true);
        // Remembers what the layer shows; later frames compare their key with this one.
        _stillLayerKey = _stillLastKey;
        _stillValid = true;
        _stats.stillRebuilt = true;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(_viewportX, _viewportY, _viewportWidth, _viewportHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    const bool bars = _viewportX > 0 || _viewportY > 0;
    if (bars) {
        // The bars beside (or above and below) the view; nothing is drawn into them.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // glClear ignores the viewport and heeds only the scissor. Without it, the background
        // clear below would paint over the bars.
        glEnable(GL_SCISSOR_TEST);
        glScissor(_viewportX, _viewportY, _viewportWidth, _viewportHeight);
    }
    // No background clear is needed with the layer: it was cleared to the same colour, which is
    // part of its key, and covers the whole view.
    if (useLayer) {
        if (_stillBlit) CopyStillLayer();
    } else {
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    Flush(_vertices, _batches, _screenWidth, _screenHeight);
    if (bars) glDisable(GL_SCISSOR_TEST);
    // Strips that were not drawn this frame have gone (or hide): their buffers go too.
    std::erase_if(_staticStrips, [this](const StaticStrip& s) {
        // Has to come after Flush, whose batches name these buffers.
        if (s.seen == _frame) return false;
        if (s.buffer) glDeleteBuffers(1, &s.buffer);
        return true;
    });
}

// Turning it off frees the layer. The forgotten key makes the next frame count as a change, so a
// new layer has to wait for a repeated key again.
void GlesRenderer::SetStillLayer(bool on) {
    _stillOn = on;
    if (!on) ReleaseStillTarget();
    _stillLastKey.clear();
    _stillHeld = 0;
}

// Writes everything that decides how the first `count` items look into `key`, as raw bytes; equal
// keys mean that the stored layer still fits. A new property that changes the drawing must be
// added here, or an outdated layer would stay on screen. The viewport's position is left out,
// because the layer can be shown at any place.
void GlesRenderer::StillKey(const DrawList& list, size_t count, const Rgba& background,
                            std::string& key) const {
    key.clear();
    const Projection& w = _worldProjection;
    for (int v : {_viewportWidth, _viewportHeight, _screenWidth, _screenHeight}) Put(key, v);
    Put(key, background);
    Put(key, _ambient);
    Put(key, w.pivot);
    Put(key, w.right);
    Put(key, w.up);
    Put(key, w.origin);
    Put(key, w.scale);
    Put(key, _font.Revision());
    const std::vector<DrawItem>& items = list.Items();
    for (size_t i = 0; i < count; ++i) {
        const DrawItem& item = items[i];
        Put(key, item.kind);
        Put(key, item.space);
        Put(key, item.align);
        Put(key, item.layer);
        Put(key, item.order);
        Put(key, item.z);
        Put(key, item.position);
        Put(key, item.size);
        Put(key, item.rotation);
        Put(key, item.color);
        Put(key, item.texture.value);
        // Catches a picture that was changed under the same id.
        Put(key, TextureRevision(item.texture));
        Put(key, item.textureOffset);
        Put(key, item.textureTiling);
        Put(key, item.outline);
        Put(key, item.outlineWidth);
        // Stands in for the whole material with the two properties looked up in Init; no material
        // counts as 1 for both.
        Put(key, item.material ? item.material->GetFloat(_saturationId, 1.0f) : 1.0f);
        Put(key, item.material ? item.material->GetFloat(_brightnessId, 1.0f) : 1.0f);
        switch (item.kind) {
            case DrawKind::TrackStrip:
            case DrawKind::Line:
            case DrawKind::Trail:
                // A strip kept in a buffer is known by its source and revision, others by their points.
                Put(key, item.revision);
                // Revision 0 or screen space means that the points themselves must go in, since
                // nothing else would show a change in them.
                if (item.revision && item.space == DrawSpace::World) {
                    Put(key, item.source);
                    break;
                }
                for (const DrawVertex& v : list.Vertices(item)) {
                    Put(key, v.position);
                    Put(key, v.color);
                    Put(key, v.width);
                    Put(key, v.u);
                }
                break;
            case DrawKind::Particles:
                for (const DrawParticle& p : list.Particles(item)) {
                    Put(key, p.position);
                    Put(key, p.size);
                    Put(key, p.rotation);
                    Put(key, p.color);
                }
                break;
            case DrawKind::Text: {
                const std::string_view text = list.Text(item);
                // The length goes in first, so that the end of a text cannot be mistaken for the
                // start of the next item's data.
                Put(key, uint32_t(text.size()));
                key.append(text);
                break;
            }
            default:
                break;
        }
    }
}

// Makes sure that a framebuffer of the viewport's size exists and says whether it can be used. It
// leaves the screen's framebuffer bound, and on false the caller draws the still items live.
bool GlesRenderer::EnsureStillTarget() {
    const int w = _viewportWidth, h = _viewportHeight;
    if (_stillFramebuffer && _stillWidth == w && _stillHeight == h) {
        glBindFramebuffer(GL_FRAMEBUFFER, _stillFramebuffer);
        // Asked again even when the size fits, so a target that is no longer complete is made
        // anew.
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (complete) return true;
    }
    // A size that failed is not tried again, which also keeps the warning below from being logged
    // every frame.
    if (w == _stillFailedWidth && h == _stillFailedHeight) return false;
    ReleaseStillTarget();
    // In the screen's own pixel order where the GL has it, so that the copy is a copy.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint readFormat = 0, maxSize = 0;
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const bool bgra = readFormat == GL_BGRA_EXT && OffersBgraTextures();
    auto make = [&](GLenum format) {
        return MakeTextureTarget(format, w, h, _stillTexture, _stillFramebuffer);
    };
    // RGBA is tried when BGRA is not on offer and also when making a BGRA target fails.
    if (w <= maxSize && h <= maxSize && ((bgra && make(GL_BGRA_EXT)) || make(GL_RGBA))) {
        _stillWidth = w;
        _stillHeight = h;
        if (_stillBlit) {
            // A trial copy (the frame draws over it): a GL that refuses it (say, into a
            // multisampled screen) gets the layer as a quad instead.
            CopyStillLayer();
            if (glGetError() != GL_NO_ERROR) {
                _stillBlit = false;
                Log::Warning(
                    "Renderer: the GL does not copy the still layer to the screen; it is drawn as a quad");
            }
        }
        return true;
    }
    _stillFailedWidth = w;
    _stillFailedHeight = h;
    Log::Warning("Renderer: no framebuffer for the still layer at " + std::to_string(w) + "x" +
                 std::to_string(h) + "; the backdrop and track are drawn every frame");
    return false;
}

// Clearing `_stillValid` matters because the old layer key stays behind and could match a later
// frame.
void GlesRenderer::ReleaseStillTarget() {
    DeleteTextureTarget(_stillTexture, _stillFramebuffer);
    _stillWidth = _stillHeight = 0;
    _stillValid = false;
}

void GlesRenderer::CopyStillLayer() {
#ifndef __EMSCRIPTEN__
    // The layer's first row is the screen's top: copied upside down, it is the right way up.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _stillFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Source and target have the same size, so GL_NEAREST copies pixel for pixel. The swapped
    // source rows, from the height down to 0, do the turning over.
    glBlitFramebuffer(0, _stillHeight, _stillWidth, 0, _viewportX, _viewportY, _viewportX + _viewportWidth,
                      _viewportY + _viewportHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
#endif
}

// Call it before adding quads: it goes on with the last batch if all state matches and otherwise
// opens a new one at the current end of `_vertices`. Only the last batch is looked at, since
// joining an earlier one would change the order in which things cover each other.
void GlesRenderer::Use(ShadeMode mode, GLuint texture, bool blend, bool shrink, bool premultiplied,
                       bool plain) {
    plain = plain && mode == ShadeMode::Textured;
    if (!_batches.empty()) {
        const Batch& b = _batches.back();
        // A batch with a buffer of its own is never continued, as its quads do not come from
        // `_vertices`.
        if (b.mode == mode && b.texture == texture && b.blend == blend && b.shrink == shrink && !b.buffer &&
            b.premultiplied == premultiplied && b.plain == plain)
            return;
    }
    _batches.push_back(
        {mode, blend, shrink, texture, uint32_t(_vertices.size() / 4), 0, 0, premultiplied, plain});
}

void GlesRenderer::BakeStamps() {
    glBindFramebuffer(GL_FRAMEBUFFER, _stamps.Framebuffer());
    glViewport(0, 0, _stamps.Width(), _stamps.Height());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // The scissor confines each clear to one slot; the texels of the other slots are left alone.
    // It has to be off again before the stamps are drawn.
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    for (int slot : _stampSlots) {
        glScissor(_stamps.SlotX(slot), _stamps.SlotY(slot), _stamps.SlotSize(slot), _stamps.SlotSize(slot));
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    // Drawn over clear texels, the blending leaves colours premultiplied by their alpha.
    Flush(_stampVertices, _stampBatches, _stamps.Width(), _stamps.Height());
}

// Switches a texture between its plain and its mipmapped minifying filter, and calls GL only on a
// change. The texture must be bound on the active unit, because glTexParameteri acts on whatever
// is bound there. `_shrinking` remembers the last choice for each texture.
void GlesRenderer::SetShrinking(GLuint texture, bool shrink) {
    auto it =
        std::find_if(_shrinking.begin(), _shrinking.end(), [texture](auto& e) { return e.first == texture; });
    if (it == _shrinking.end()) {
        if (!shrink) return;  // uploaded reading no mipmaps
        _shrinking.push_back({texture, false});
        it = _shrinking.end() - 1;
    }
    if (it->second == shrink) return;
    // Mipmaps cost a software GL a good part of each pixel: only a texture drawn much smaller
    // than it is reads them, to keep it from shimmering.
    const GLint plain = _textures.Fine(texture) ? GL_NEAREST : GL_LINEAR;
    // The levels must exist before the filter asks for them, or the texture would be incomplete.
    if (shrink) _textures.MakeLevels(texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, shrink ? GL_LINEAR_MIPMAP_LINEAR : plain);
    it->second = shrink;
}

// The corners go round the quad, since the shared index list splits it along the line from a to c.
// A batch must be open. `countAs` of 0 or more books the pixels under another mode than the
// batch's.
void GlesRenderer::AddQuad(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c,
                           const BatchVertex& d, int countAs) {
    _vertices.push_back(a);
    _vertices.push_back(b);
    _vertices.push_back(c);
    _vertices.push_back(d);
    ++_batches.back().quadCount;
    ++_stats.quads;
    if (_countFragments) {
        const Vec2 quad[4] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}, {d.x, d.y}};
        const float screen = float(_screenWidth) * float(_screenHeight);
        // Counted in screens: a quad of 960 x 540 on a screen of 1920 x 1080 adds 0.25, and parts
        // outside add nothing.
        _stats.fragments[countAs >= 0 ? size_t(countAs) : size_t(_batches.back().mode)] +=
            ClippedArea(quad, float(_screenWidth), float(_screenHeight)) / std::max(screen, 1.0f);
    }
}

// Draws the batches in order into the framebuffer that is bound, with `width` and `height` as the
// extent of the vertex coordinates. `flipY` turns the picture upside down for the still layer.
// Empty input touches no GL state.
void GlesRenderer::Flush(const std::vector<BatchVertex>& vertices, const std::vector<Batch>& batches,
                         int width, int height, bool flipY) {
    if (batches.empty()) return;
    // Done here, after the items were emitted, so that glyphs added to the atlas meanwhile are in
    // the texture before text is drawn.
    if (_fontTexture && _font.Revision() != _fontRevision) {
        GlesTextureCache::UploadAlpha(_fontTexture, SdfFont::AtlasWidth(), _font.AtlasHeight(),
                                      _font.AtlasAlpha().data());
        _fontRevision = _font.Revision();
    }
    // The ball picture stays on unit 1 for the frame; unit 0 takes each batch's texture.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _ballTexture);
    glActiveTexture(GL_TEXTURE0);
    // Colour blends by alpha; the framebuffer's alpha stays opaque for screenshots.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    bool premultiplied = false;

    size_t bytes = vertices.size() * sizeof(BatchVertex);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    // Grows with half as much again to spare, so a slowly growing scene does not need a new size
    // each frame: 100000 bytes give a store of 150000, and small frames get 65536.
    if (bytes > _vertexBufferBytes) _vertexBufferBytes = std::max(bytes + bytes / 2, size_t(64 * 1024));
    // A fresh store each frame lets the driver keep drawing from last frame's meanwhile.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_vertexBufferBytes), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    for (GLuint a = 0; a < ShadeProgram::kAttributeCount; ++a) glEnableVertexAttribArray(a);

    // Screen pixels to clip space, and world units to clip space through the camera (which
    // turns about z only) for static strips.
    const float kx = 2.0f / float(std::max(width, 1)), ky = 2.0f / float(std::max(height, 1));
    const float fy = flipY ? -1.0f : 1.0f;
    const Projection& w = _worldProjection;
    // The projection folded into one row per axis: clip x = kx * (origin.x + scale * right · (p -
    // pivot)) - 1. On a screen 1920 wide the pivot lands on 960 pixels and so on clip x = 0.
    const float wx[3] = {kx * w.scale * w.right.x, kx * w.scale * w.right.y,
                         kx * (w.origin.x - w.scale * (w.right.x * w.pivot.x + w.right.y * w.pivot.y)) - 1};
    const float wy[3] = {fy * ky * w.scale * w.up.x, fy * ky * w.scale * w.up.y,
                         fy * (ky * (w.origin.y - w.scale * (w.up.x * w.pivot.x + w.up.y * w.pivot.y)) - 1)};
    // What GL is set to at the moment, so that repeated settings are skipped. The starting values
    // -1 and 0 match no batch, which forces the first setting through.
    const ShadeProgram* current = nullptr;
    int currentSpace = -1;
    GLuint currentBuffer = _vertexBuffer;
    GLuint boundTexture = 0;
    int blending = -1;
    auto stride = GLsizei(sizeof(BatchVertex));
    for (const Batch& batch : batches) {
        if (batch.quadCount == 0) continue;
        const ShadeProgram& program = _programs[batch.plain ? kPlainTexturedProgram : size_t(batch.mode)];
        const int space = batch.buffer ? 1 : 0;
        // Uniforms belong to a program, so they are set again on each change of program as well as
        // when batches switch between pixels and world units.
        if (current != &program || currentSpace != space) {
            if (current != &program) glUseProgram(program.program);
            if (space) {
                glUniform3f(program.toClipX, wx[0], wx[1], wx[2]);
                glUniform3f(program.toClipY, wy[0], wy[1], wy[2]);
            } else {
                glUniform3f(program.toClipX, kx, 0, -1);
                glUniform3f(program.toClipY, 0, fy * ky, -fy);
            }
            current = &program;
            currentSpace = space;
        }
        const GLuint buffer = batch.buffer ? batch.buffer : _vertexBuffer;
        if (buffer != currentBuffer) {
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            currentBuffer = buffer;
        }
        // The binding comes before SetShrinking, which changes the bound texture.
        if (batch.texture && batch.texture != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, batch.texture);
            boundTexture = batch.texture;
        }
        if (batch.texture && batch.mode == ShadeMode::Textured) SetShrinking(batch.texture, batch.shrink);
        if (batch.mode == ShadeMode::Ball || batch.mode == ShadeMode::PaintedBall) {
            // The ball picture is bound on unit 1, so that unit is made active for the change and
            // unit 0 straight afterwards, for the next batch's texture.
            glActiveTexture(GL_TEXTURE1);
            SetShrinking(_ballTexture, batch.shrink && _ballMipmapped);
            glActiveTexture(GL_TEXTURE0);
        }
        if (int(batch.blend) != blending) {
            if (batch.blend)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            blending = int(batch.blend);
        }
        // Premultiplied colours already contain their alpha; multiplying by it once more would
        // darken soft edges.
        if (batch.premultiplied != premultiplied) {
            if (batch.premultiplied)
                glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            premultiplied = batch.premultiplied;
        }
        // The index list covers kMaxQuadsPerDraw quads, so a longer batch is drawn in several
        // calls, each with the pointers moved on.
        for (uint32_t done = 0; done < batch.quadCount; done += kMaxQuadsPerDraw) {
            uint32_t n = std::min(kMaxQuadsPerDraw, batch.quadCount - done);
            // No base vertex in GLES2: the attribute pointers move to the batch instead.
            size_t base = size_t(batch.firstQuad + done) * 4 * sizeof(BatchVertex);
            auto at = [base](size_t field) { return reinterpret_cast<const void*>(base + field); };
            glVertexAttribPointer(ShadeProgram::kPosition, 2, GL_FLOAT, GL_FALSE, stride,
                                  at(offsetof(BatchVertex, x)));
            glVertexAttribPointer(ShadeProgram::kUv, 2, GL_FLOAT, GL_FALSE, stride,
                                  at(offsetof(BatchVertex, u)));
            // GL_TRUE scales the bytes to 0 to 1, so 255 arrives in the shader as 1.0.
            glVertexAttribPointer(ShadeProgram::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  at(offsetof(BatchVertex, r)));
            glVertexAttribPointer(ShadeProgram::kShape, 3, GL_FLOAT, GL_FALSE, stride,
                                  at(offsetof(BatchVertex, sx)));
            glVertexAttribPointer(ShadeProgram::kOutline, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  at(offsetof(BatchVertex, outline)));
            // The indices start at 0 for every call, as the pointers above already carry the
            // offset. Those pointers also fix the buffer they read, which is why it was bound
            // before them.
            glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT, nullptr);
            ++_stats.drawCalls;
        }
    }
    // Leaves blending on, with the factors for ordinary colours, whatever the last batch used.
    for (GLuint a = 0; a < ShadeProgram::kAttributeCount; ++a) glDisableVertexAttribArray(a);
    glEnable(GL_BLEND);
    if (premultiplied)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Reads the view's rectangle from the framebuffer that is bound, which is the screen after Render.
// GL delivers the bottom row first.
void GlesRenderer::ReadPixels(Image& out) const {
    out.width = _viewportWidth;
    out.height = _viewportHeight;
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(_viewportX, _viewportY, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
}

}  // namespace eng
