// The GLES2 renderer: draws a world's sorted draw list into the bound framebuffer through
// the main camera (world items) or straight in screen pixels (screen items). Every item is
// turned into quads of one vertex format, shaded by the cheapest program that draws it
// (GlesShaders.h); consecutive items of the same program, texture and blending go out in one
// draw call, in the list's order. Only items that can show what is behind them are blended.
//
// Needs a current GLES2 (or WebGL 1) context while it lives. Its storage is kept between
// frames, so once a scene has reached its size a frame allocates nothing.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/backend/gles/GlesShaders.h"
#include "engine/backend/gles/GlesStampAtlas.h"
#include "engine/backend/gles/GlesTextureCache.h"
#include "engine/backend/gles/SdfFont.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderBackend.h"

namespace eng {

class TextureLibrary;

class GlesRenderer final : public RenderBackend {
public:
    struct FrameStats {
        int items = 0;
        int quads = 0;
        int drawCalls = 0;
        // Screens of fragments the quads covered, by ShadeMode; counted only while
        // SetCountFragments is on (it costs a clipping per quad).
        float fragments[kShadeModeCount] = {};
        // Items at the bottom of the list drawn from the still layer (0: none), and whether
        // the layer was drawn anew this frame.
        int stillItems = 0;
        bool stillRebuilt = false;
        float Overdraw() const {
            float sum = 0;
            for (float f : fragments) sum += f;
            return sum;
        }
    };

    GlesRenderer() = default;
    ~GlesRenderer() override;
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;

    // Compiles the programs and makes the buffers; false with `error` set when GL refuses.
    // A missing font is not an error: text is then left out, with a warning.
    bool Init(const std::filesystem::path& fontFile, std::string& error);
    bool Ready() const { return _programs[0].program != 0; }

    // The framebuffer's size in pixels; the world's screen is stretched over it.
    void SetViewport(int width, int height) { SetViewport(0, 0, width, height); }
    // Draws into the rectangle at (x, y) from the bottom left; the rest of the frame is black.
    void SetViewport(int x, int y, int width, int height);
    int ViewportWidth() const { return _viewportWidth; }
    int ViewportHeight() const { return _viewportHeight; }

    // Clears to the main camera's background colour and draws the list.
    void Render(World& world, const DrawList& list) override;
    // The framebuffer's pixels, bottom row first; `out`'s storage is reused.
    void ReadPixels(Image& out) const;

    const FrameStats& LastFrame() const { return _stats; }
    // The still layer: the run of still items at the bottom of the list (DrawItem::still) is
    // drawn into a texture of the viewport's size once the pixels it depends on have held for
    // a frame, and from then on copied to the screen instead of drawn, until they change. On
    // by default; off, those items are drawn every frame.
    void SetStillLayer(bool on);
    // Forgets the layer's picture: the next frame draws it anew (if its items held still).
    void InvalidateStillLayer() { _stillValid = false; }
    // Where the GL copies between framebuffers the layer is copied so; off, it is drawn as an
    // opaque quad texel for pixel, as on a GL without the copy (WebGL 1).
    void SetStillCopy(bool copy) { _stillBlit = copy && _stillCanBlit; }
    void SetCountFragments(bool count) { _countFragments = count; }
    SdfFont& Font() { return _font; }

    // How many quads one draw call takes at most (16-bit indices).
    static constexpr uint32_t kMaxQuadsPerDraw = 16384;

private:
    // Maps an item's space to screen pixels: p' = origin + m × (p - pivot) in the xy plane.
    struct Projection {
        Vec3 pivot;
        Vec3 right{1, 0, 0}, up{0, 1, 0};
        Vec2 origin;
        float scale = 1;  // pixels per item unit
        Vec2 Point(const Vec3& p) const {
            Vec3 d = p - pivot;
            return {origin.x + Vec3::Dot(d, right) * scale, origin.y + Vec3::Dot(d, up) * scale};
        }
        Vec2 Axis(float x, float y) const {
            return {(right.x * x + right.y * y) * scale, (up.x * x + up.y * y) * scale};
        }
    };
    struct Batch {
        ShadeMode mode;
        bool blend;
        bool shrink;     // its texture (balls: the ball picture) drawn at under half size: mipmaps
        GLuint texture;  // 0 for Flat and Ball
        uint32_t firstQuad;
        uint32_t quadCount;
        GLuint buffer = 0;  // 0: this frame's quads, in pixels; else a static strip's, in world units
        bool premultiplied = false;  // its texture's colours are premultiplied by alpha (stamps)
        bool plain = false;          // Textured with every colour opaque white: the plain program
    };
    // How a strip is drawn: its texture (null: flat), colour, and whether it reads mipmaps.
    struct StripLook {
        const GlesTexture* texture;
        Rgba tint;
        bool shrink;
    };
    // A track strip's quads, kept in a buffer of their own while the strip stays the same.
    struct StaticStrip {
        uint64_t source = 0;
        uint32_t revision = 0, textureRevision = 0;
        float pixelsPerUnit = 0;
        Rgba color;
        TextureId texture;
        Vec2 tiling, offset;
        GLuint buffer = 0, gl = 0;
        ShadeMode mode = ShadeMode::Flat, edgeMode = ShadeMode::Flat;
        bool shrink = false, innerOpaque = false, innerPlain = false;
        uint32_t innerQuads = 0, edgeQuads = 0;  // the middle first, then the edges
        float fragments = 0;
        uint64_t seen = 0;
    };

    // A library texture on the GPU, or null for none.
    const GlesTexture* Texture(TextureId id) { return id ? _textures.Get(_library, id) : nullptr; }
    void Use(ShadeMode mode, GLuint texture, bool blend, bool shrink = false, bool premultiplied = false,
             bool plain = false);
    // Makes `texture` (bound on the active unit) read its mipmaps or not.
    void SetShrinking(GLuint texture, bool shrink);
    // `countAs` files its fragments under another ShadeMode than the batch's (-1: the batch's).
    void AddQuad(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c, const BatchVertex& d,
                 int countAs = -1);

    void EmitItem(const DrawList& list, const DrawItem& item, const Projection& proj);
    // A ball, with the items lying on it that follow it in the list drawn as one stamp when it
    // can be: how many of the following items it took.
    size_t EmitBall(const DrawList& list, size_t index, const Projection& proj);
    bool EmitStamp(const DrawList& list, size_t index, const Projection& proj, const Rgba& color,
                   size_t& taken);
    // Draws the stamps given slots this frame into the atlas.
    void BakeStamps();
    void EmitRect(const DrawItem& item, const Projection& proj, bool ball, const Rgba& color);
    // A rectangle whose texture changes along v only, as bands of vertex colours.
    void EmitBands(const DrawItem& item, const GlesTexture& texture, Vec2 center, Vec2 ax, Vec2 ay);
    void EmitStrip(const DrawList& list, const DrawItem& item, const Projection& proj);
    void EmitStaticStrip(const DrawList& list, const DrawItem& item, const Projection& proj);
    StripLook LookOf(const DrawItem& item, float widthPx, float pixelsPerUnit);
    // `flatEdges`: the fading edges in the colour of the texture's edge rows, untextured.
    void BuildStrip(std::span<const DrawVertex> points, const DrawItem& item, const Projection& proj,
                    float pixels, const StripLook& look, bool flatEdges = false);
    uint32_t TextureRevision(TextureId id) const;
    // The area of a convex quad inside the rectangle (0, 0) to (w, h).
    static float ClippedArea(const Vec2 (&quad)[4], float w, float h);
    void EmitParticles(const DrawList& list, const DrawItem& item, const Projection& proj);
    void EmitText(const DrawList& list, const DrawItem& item, const Projection& proj);
    void EmitOutlinedGlyph(const DrawItem& item, const Projection& proj);
    // Draws `batches` into the bound framebuffer of `width` by `height` pixels; `flipY` puts
    // the top row first (the still layer, so that it is copied to the screen row for row).
    void Flush(const std::vector<BatchVertex>& vertices, const std::vector<Batch>& batches, int width,
               int height, bool flipY = false);
    // The bytes that decide the still run's pixels: items [0, count) and what they are seen through.
    void StillKey(const DrawList& list, size_t count, const Rgba& background, std::string& key) const;
    // The layer's texture and framebuffer at the viewport's size; false (with a log line once
    // per size) when the GL cannot make them, and the items are drawn live.
    bool EnsureStillTarget();
    void ReleaseStillTarget();
    // Puts the layer on the screen: a plain copy where the GL has one, else an opaque quad
    // (already among the batches).
    void CopyStillLayer();

    ShadePrograms _programs;
    GLuint _vertexBuffer = 0, _indexBuffer = 0;
    GlesTextureCache _textures;
    GLuint _ballTexture = 0, _dotTexture = 0;
    GlesStampAtlas _stamps;
    std::vector<BatchVertex> _stampVertices;  // this frame's stamps to draw into the atlas
    std::vector<Batch> _stampBatches;
    std::vector<int> _stampSlots;
    std::string _stampKey;
    bool _ballMipmapped = false, _dotMipmapped = false;
    static constexpr int kBallPictureSize = 128, kDotPictureSize = 64;
    // Pictures drawn over fewer pixels than this are drawn whole even with a plain middle: the
    // extra pieces would cost more than they save.
    static constexpr float kCoreMinPixels = 6000;
    std::vector<std::pair<GLuint, bool>> _shrinking;  // textures now reading their mipmaps
    SdfFont _font;
    GLuint _fontTexture = 0;
    uint32_t _fontRevision = 0;
    bool _warnedNoFont = false;
    const TextureLibrary* _library = nullptr;

    std::vector<BatchVertex> _vertices;
    std::vector<Batch> _batches;
    std::vector<Vec2> _stripPoints;  // a strip's points in pixels, reused
    std::vector<float> _stripWidths;
    std::vector<BatchVertex> _stripInner, _stripEdges;
    std::vector<StaticStrip> _staticStrips;
    std::vector<DrawVertex> _simplified;
    Projection _worldProjection;
    uint64_t _frame = 0;
    int _viewportX = 0, _viewportY = 0, _viewportWidth = 0, _viewportHeight = 0;
    int _screenWidth = 0, _screenHeight = 0;
    Rgba _ambient;
    FrameStats _stats;
    size_t _vertexBufferBytes = 0;
    int _saturationId = -1, _brightnessId = -1;
    bool _countFragments = false;

    // The still layer (see SetStillLayer).
    bool _stillOn = true;
    GLuint _stillTexture = 0, _stillFramebuffer = 0;
    int _stillWidth = 0, _stillHeight = 0;
    int _stillFailedWidth = 0, _stillFailedHeight = 0;
    std::string _stillKey, _stillLastKey, _stillLayerKey;
    int _stillHeld = 0;  // frames the key has stayed the same
    bool _stillValid = false;
    bool _stillCanBlit = false;  // the GL copies between framebuffers (GLES 3)
    bool _stillBlit = false;
    std::vector<BatchVertex> _stillVertices;
    std::vector<Batch> _stillBatches;
};

}  // namespace eng
