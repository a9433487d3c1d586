// Building and sorting the frame's draw list.
#include "engine/render/DrawList.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/RenderBackend.h"

namespace eng {

// The drawable is registered before the subclass hook runs, so OnDrawableCreated can count on
// being listed already.
void Drawable::OnCreated() {
    GetWorld().System<DrawList>().Register(*this);
    OnDrawableCreated();
}

// Space and z keep their DrawItem defaults (world, 0); both are sorting keys, so a caller that
// needs other values must set them.
DrawItem Drawable::MaterialItem(DrawKind kind, const Material& material) const {
    DrawItem item;
    item.kind = kind;
    item.layer = _sortingLayer;
    item.order = _sortingOrder;
    item.color = material.Color();
    item.texture = material.MainTexture();
    item.textureOffset = material.TextureOffset();
    item.textureTiling = material.TextureTiling();
    item.material = &material;
    item.source = Id();
    item.still = _still;
    return item;
}

DrawList::DrawList(World&) {
    _drawables.reserve(256);
    _items.reserve(256);
    _vertices.reserve(1024);
    _particles.reserve(1024);
    _text.reserve(1024);
}

void DrawList::Register(Drawable& drawable) {
    _drawables.emplace_back(&drawable);
}

void DrawList::AddSource(DrawSource* source) {
    if (source && std::find(_sources.begin(), _sources.end(), source) == _sources.end())
        _sources.push_back(source);
}

void DrawList::RemoveSource(DrawSource* source) {
    std::erase(_sources, source);
}

// The returned reference holds only until the next Add, which may move the items. The sequence is
// the index before sorting, so it is unique within a build.
DrawItem& DrawList::Add(const DrawItem& item) {
    _items.push_back(item);
    _items.back().sequence = uint32_t(_items.size() - 1);
    return _items.back();
}

// The range is kept as an offset, not a pointer, because _text may move as it grows. Call it
// before Add on a local item, or afterwards on the reference Add returned; changing a local copy
// after Add has no effect on the list.
void DrawList::SetText(DrawItem& item, std::string_view text) {
    item.first = uint32_t(_text.size());
    item.count = uint32_t(text.size());
    _text.insert(_text.end(), text.begin(), text.end());
}

std::span<const DrawVertex> DrawList::Vertices(const DrawItem& item) const {
    // `first` and `count` index a different store for each kind, so an item of another kind gets
    // an empty span instead of unrelated vertices.
    bool polyline =
        item.kind == DrawKind::Line || item.kind == DrawKind::Trail || item.kind == DrawKind::TrackStrip;
    if (!polyline || size_t(item.first) + item.count > _vertices.size()) return {};
    return {_vertices.data() + item.first, item.count};
}

std::span<const DrawParticle> DrawList::Particles(const DrawItem& item) const {
    if (item.kind != DrawKind::Particles || size_t(item.first) + item.count > _particles.size()) return {};
    return {_particles.data() + item.first, item.count};
}

std::string_view DrawList::Text(const DrawItem& item) const {
    if (item.kind != DrawKind::Text || size_t(item.first) + item.count > _text.size()) return {};
    return {_text.data() + item.first, item.count};
}

// After a build this searches the sorted list, so for a component with several items it finds the
// one drawn first, not the one added first.
const DrawItem* DrawList::Find(const Component& source) const {
    for (const DrawItem& item : _items)
        if (item.source == source.Id()) return &item;
    return nullptr;
}

int DrawList::CountFrom(const Component& source) const {
    int n = 0;
    for (const DrawItem& item : _items)
        if (item.source == source.Id()) ++n;
    return n;
}

void DrawList::RunPhase(World& world, Phase phase) {
    if (phase != Phase::Draw) return;
    // With building off, Build never runs and so cannot prune. The limit grows with the survivors:
    // if 100 remain after a prune, the next one waits for more than 456 entries, which spreads the
    // cost of the scan.
    if (!_building) {
        // Destroyed drawables are dropped now and then, so a long run does not gather them.
        if (_drawables.size() > 2 * _liveAfterPrune + 256) {
            std::erase_if(_drawables, [](const Ref<Drawable>& d) { return d.Get() == nullptr; });
            _liveAfterPrune = _drawables.size();
        }
        return;
    }
    Build(world, world.Clock().deltaTime, world.Clock().time);
    if (_backend) _backend->Render(world, *this);
}

void DrawList::Build(World& world, float dt, double now) {
    // Destroyed drawables read as null through their Ref; drop them in place.
    std::erase_if(_drawables, [](const Ref<Drawable>& d) { return d.Get() == nullptr; });

    auto live = [](Drawable* d) { return d && d->ActiveAndEnabled() && !d->IsDestroyPending(); };
    // By index: advancing must not add drawables, but a size read each pass keeps it safe anyway.
    for (size_t i = 0; i < _drawables.size(); ++i)
        if (Drawable* d = _drawables[i].Get(); live(d)) d->Advance(dt, now);

    // Items refer to the other three stores by offset, so all four are emptied together. Clearing
    // keeps their capacity for reuse.
    _items.clear();
    _vertices.clear();
    _particles.clear();
    _text.clear();
    // A second pass, so every drawable has advanced before the first is collected. Liveness is
    // tested again because an Advance may have disabled or destroyed a drawable.
    for (size_t i = 0; i < _drawables.size(); ++i)
        if (Drawable* d = _drawables[i].Get(); live(d)) d->CollectDraw(*this);
    for (DrawSource* s : _sources) s->CollectDraws(*this);

    // Only the items move, so their offsets stay valid. std::sort is not stable; the sequence as
    // last key settles ties, so equal items keep their collection order and do not swap between
    // frames.
    std::sort(_items.begin(), _items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.space != b.space) return a.space < b.space;
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        return a.sequence < b.sequence;
    });
    _builtFrame = world.Clock().frameCount;
}

}  // namespace eng
