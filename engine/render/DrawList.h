// The frame's draw list: a WorldSystem in Phase::Draw. Each frame it advances the drawables
// (trails record their positions, particle systems simulate, both on scaled time), collects
// every active, enabled one into a flat list of items, adds the items of other sources (the
// interface joins as a DrawSource with screen-space items), and sorts them by
// (space, layer, order, z far to near, then collection order). A backend, if installed,
// draws it; otherwise it stays here for inspection until the next frame.
//
// Storage is reused: once a scene has reached its size, a frame allocates nothing.
// Items point at no scene data except `material`, which is valid while its renderer lives.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "engine/render/Drawable.h"
#include "engine/render/Texture.h"

namespace eng {

class Material;
class RenderBackend;

enum class DrawSpace : uint8_t { World, Screen };
enum class DrawKind : uint8_t { Circle, Quad, Sprite, TrackStrip, Line, Trail, Particles, Text };
enum class TextAlign : uint8_t { Left, Center, Right };

// One point of a line, a trail or a track strip, in world space.
struct DrawVertex {
    Vec3 position;
    Rgba color = Rgba::White();  // multiplied with the item's colour
    float width = 0;             // full width across the line at this point
    float u = 0;                 // texture coordinate along the line, in texture widths
};

struct DrawParticle {
    Vec3 position;
    float size = 0;      // world units across
    float rotation = 0;  // degrees about z
    Rgba color = Rgba::White();
};

struct DrawItem {
    DrawKind kind = DrawKind::Quad;
    DrawSpace space = DrawSpace::World;
    TextAlign align = TextAlign::Center;  // text only
    int layer = 0;
    int order = 0;
    float z = 0;         // sorting depth: greater is farther and is drawn first
    Vec3 position;       // centre (world units; pixels for screen items)
    Vec2 size;           // full size after scaling (text: x 0, y the line height)
    float rotation = 0;  // degrees about z
    Rgba color = Rgba::White();
    TextureId texture;
    Vec2 textureOffset{0, 0};
    Vec2 textureTiling{1, 1};
    const Material* material = nullptr;  // for named float properties; may be null
    uint32_t first = 0;                  // range in Vertices(), Particles() or the text, by kind
    uint32_t count = 0;
    uint64_t source = 0;    // Object::Id() of the component that made it
    uint32_t sequence = 0;  // collection order, the last sorting key
    // Not 0: the item's vertices stay the same while its source gives the same revision, so a
    // backend may keep what it built from them (the track strip, built once in world space).
    uint32_t revision = 0;
    // Text: a contour around the glyphs, drawn in the same pass, `outlineWidth` wide (world
    // units; pixels for screen items). Its alpha is multiplied by the text's, so it fades along.
    // A sprite with `outlineWidth` > 0 is a glyph whose texture holds its coverage in the
    // colour and its distance field in alpha (kGlyphField*): drawn in `color` with a halo of
    // `outline` around it, as copies offset by `outlineWidth` all round and laid over each
    // other make one (each copy of the outline's alpha, darkest next to the ink).
    Rgba outline{0, 0, 0, 0};
    float outlineWidth = 0;
    // Looks the same from frame to frame while its fields do (a backdrop, the track): a backend
    // may keep the pixels of a run of such items at the bottom of the list and reuse them.
    bool still = false;
};

// The distance field of a glyph sprite's texture: alpha kGlyphFieldEdge / 255 on the glyph's
// edge, rising inward and falling outward by 1 / kGlyphFieldReach of that a texel.
inline constexpr int kGlyphFieldEdge = 128;
inline constexpr int kGlyphFieldReach = 6;

// Anything besides drawables that contributes items (the interface's canvas).
class DrawSource {
public:
    virtual ~DrawSource() = default;
    virtual void CollectDraws(DrawList& out) = 0;
};

class DrawList final : public WorldSystem {
public:
    static constexpr Phase kPhases[] = {Phase::Draw};

    explicit DrawList(World& world);
    void RunPhase(World& world, Phase phase) override;

    // The last built list, sorted.
    const std::vector<DrawItem>& Items() const { return _items; }
    std::span<const DrawVertex> Vertices(const DrawItem& item) const;
    std::span<const DrawParticle> Particles(const DrawItem& item) const;
    std::string_view Text(const DrawItem& item) const;
    // The first item made by that component this frame, or null.
    const DrawItem* Find(const Component& source) const;
    // Items made by that component this frame.
    int CountFrom(const Component& source) const;
    uint64_t BuiltFrame() const { return _builtFrame; }

    // Building, for drawables and sources during collection. Add sets the sequence.
    DrawItem& Add(const DrawItem& item);
    uint32_t VertexCount() const { return uint32_t(_vertices.size()); }
    void AddVertex(const DrawVertex& v) { _vertices.push_back(v); }
    uint32_t ParticleCount() const { return uint32_t(_particles.size()); }
    void AddParticle(const DrawParticle& p) { _particles.push_back(p); }
    // Copies `text` into the list's text storage and points the item at it.
    void SetText(DrawItem& item, std::string_view text);

    // Sources and the backend are not owned; remove a source before it dies.
    void AddSource(DrawSource* source);
    void RemoveSource(DrawSource* source);
    void SetBackend(RenderBackend* backend) { _backend = backend; }
    // Off, the draw phase builds nothing: for runs that nobody watches (the level check, the
    // bot's benchmarks), where building would be most of the frame. On by default.
    void SetBuilding(bool building) { _building = building; }
    bool Building() const { return _building; }
    RenderBackend* Backend() const { return _backend; }

    void Register(Drawable& drawable);
    size_t RegisteredCount() const { return _drawables.size(); }

    // Builds the list now (advancing by `dt`); what the draw phase runs.
    void Build(World& world, float dt, double now);

private:
    std::vector<Ref<Drawable>> _drawables;  // creation order
    std::vector<DrawSource*> _sources;
    std::vector<DrawItem> _items;
    std::vector<DrawVertex> _vertices;
    std::vector<DrawParticle> _particles;
    std::vector<char> _text;
    RenderBackend* _backend = nullptr;
    uint64_t _builtFrame = 0;
    size_t _liveAfterPrune = 0;
    bool _building = true;
};

}  // namespace eng
