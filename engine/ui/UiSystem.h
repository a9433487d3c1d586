// The interface's world system: it knows every canvas, runs the layout pass (row layouts,
// then the transforms of every element, top-down), answers which element a screen point
// hits, routes the touch input's fingers to pointer handlers as pointer events, tells the
// touch input whether a finger is over the interface, and adds the canvases' screen-space
// draw items to the frame's draw list.
//
// Hits: an active canvas's active elements are tested in drawing order, canvases by sort
// order, elements depth first; the last hit (the topmost) wins. What stops a pointer: an
// enabled image or label that is a raycast target, or an enabled button, whose rectangle
// (turned and scaled as drawn) contains the point. A finger is over the interface when its
// position hits something.
//
// Draw items: one per image, one per glyph, each with space Screen, the canvas's sort order
// as its layer, in the order above. Storage is reused; a steady frame allocates nothing.
// Created with the first canvas; reached as world.System<UiSystem>().
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Pointer.h"

namespace eng {

class Canvas;
class FontAtlas;
class RowLayout;
class SceneObject;
class UiRect;

class UiSystem final : public WorldSystem, public DrawSource {
public:
    static constexpr std::array<Phase, 0> kPhases{};

    explicit UiSystem(World& world);
    void RunPhase(World&, Phase) override {}

    void Register(Canvas& canvas);
    // Live canvases, in drawing order after the last layout pass.
    size_t CanvasCount() const;

    // Lays every active canvas out now. The system does it before drawing and before the
    // first hit test of a frame when something it reads has changed since the last pass (see
    // MarkLayoutDirty); call it to read positions right after changing a layout.
    void Layout();
    // What the layout pass reads has changed: rectangle sizes, anchors and pivots, which
    // elements take part, canvases, scalers, rows. The interface's own setters and hooks call
    // it; a pass over unchanged input would write what is already there, so it is skipped.
    // Canvases whose screen or parent moved, and enabled rows, are laid out in every pass.
    void MarkLayoutDirty() {
        _layoutDirty = true;
        ++_changes;
    }
    // Something that hit tests read has changed (other than the layout).
    void MarkChanged() { ++_changes; }

    // The topmost element under a screen point that stops pointers, or null.
    SceneObject* HitTest(Vec2 screen);
    // Asked by the touch input for each finger; the pointer routing of the same frame at the
    // same position takes this answer instead of testing again, unless the interface changed
    // in between through its own setters and hooks.
    bool IsOverInterface(Vec2 screen);
    // The object whose pointer handlers hear a hit on `hit`: itself or the nearest object
    // above it, up to its canvas, with an enabled handler; null when there is none.
    SceneObject* HandlerFor(SceneObject* hit);

    // The texture of a font atlas in this world's TextureLibrary, brought up to date.
    TextureId AtlasTexture(FontAtlas& atlas);

    void CollectDraws(DrawList& out) override;

private:
    struct Press {
        int fingerId = 0;
        Ref<SceneObject> pressed;
        Ref<SceneObject> hovered;
        Vec2 pressPosition;
    };
    struct AtlasUpload {
        FontAtlas* atlas;
        uint32_t revision;
        TextureId texture;
    };
    enum class Event { Down, Up, Enter, Exit, Click };
    // What the walks need of an object's components, found once and kept while the object
    // has the same components: the first rect, row and canvas, and which components are
    // graphics, buttons and pointer handlers (one bit per component, in their order).
    struct ObjectInfo {
        static constexpr size_t kMaxComponents = 8;
        uint64_t objectId = 0;
        uint32_t count = 0;
        std::array<uint64_t, kMaxComponents> componentIds{};
        UiRect* rect = nullptr;
        Canvas* canvas = nullptr;
        RowLayout* row = nullptr;
        uint32_t graphics = 0, buttons = 0, handlers = 0;
    };
    struct SharedHit {
        uint64_t frame = UINT64_MAX;
        uint64_t changes = 0;
        Vec2 point;
        bool found = false;
        Ref<SceneObject> hit;
    };

    const ObjectInfo& Info(const SceneObject& obj);
    template <class Fn>
    void Walk(SceneObject& obj, float alpha, bool isRoot, Fn& fn);
    bool StopsPointer(const SceneObject& obj, const ObjectInfo& info, Vec2 screen) const;
    // The frame's answer for a finger at `screen`, shared with the over-interface test.
    SceneObject* FingerHit(Vec2 screen);
    void SortCanvases();
    void LayoutIfStale();
    bool LayoutNeeded() const;
    void OnFingerDown(const Finger& f);
    void OnFingerUpdate(const Finger& f);
    void OnFingerUp(const Finger& f);
    Press* FindPress(int fingerId);
    void Send(SceneObject* target, Event event, const PointerEvent& e);

    World& _world;
    std::vector<Ref<Canvas>> _canvases;
    std::vector<Press> _presses;
    std::vector<AtlasUpload> _atlases;
    std::vector<Ref<Component>> _handlers;  // scratch for a dispatch
    uint64_t _layoutFrame = UINT64_MAX;
    bool _layoutDirty = true;
    uint64_t _changes = 0;
    SharedHit _shared;
    std::unordered_map<const SceneObject*, ObjectInfo> _info;
    ObjectInfo _uncached;  // for objects with more components than the record holds
};

// Tell the world's interface system, if there is one, that its layout must be redone, or
// that what stops pointers has changed.
void MarkLayoutDirty(const Component& c);
void MarkInterfaceChanged(const Component& c);

}  // namespace eng
