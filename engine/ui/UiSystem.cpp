// Canvas bookkeeping, the layout pass, hit tests, pointer routing and draw collection.
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/render/TextureLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Label.h"
#include "engine/ui/RowLayout.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiRect.h"

namespace eng {

namespace {

bool Live(const SceneObject& o) {
    return o.ActiveInHierarchy() && !o.IsDestroyPending();
}

bool Usable(const Component* c) {
    return c && c->ActiveAndEnabled() && !c->IsDestroyPending();
}

// Whether component `i` has the kind that `bits` records; past the record's bits, asked of
// the component itself.
template <class T>
bool Is(uint32_t bits, size_t i, const Component* c) {
    return i < 32 ? (bits >> i & 1u) != 0 : dynamic_cast<const T*>(c) != nullptr;
}

constexpr size_t kForgetAt = 4096;  // kept records, counting those of destroyed objects

}  // namespace

void MarkLayoutDirty(const Component& c) {
    if (UiSystem* ui = c.GetWorld().FindSystem<UiSystem>()) ui->MarkLayoutDirty();
}

void MarkInterfaceChanged(const Component& c) {
    if (UiSystem* ui = c.GetWorld().FindSystem<UiSystem>()) ui->MarkChanged();
}

UiSystem::UiSystem(World& world) : _world(world) {
    _canvases.reserve(8);
    _presses.reserve(TouchInput::kMaxFingers + 1);
    _handlers.reserve(8);
    world.System<DrawList>().AddSource(this);
    TouchInput& input = world.System<TouchInput>();
    input.SetOverGuiTest([this](Vec2 p) { return IsOverInterface(p); });
    input.Subscribe(FingerEvent::Down, [this](const Finger& f) { OnFingerDown(f); });
    input.Subscribe(FingerEvent::Update, [this](const Finger& f) { OnFingerUpdate(f); });
    input.Subscribe(FingerEvent::Up, [this](const Finger& f) { OnFingerUp(f); });
}

const UiSystem::ObjectInfo& UiSystem::Info(const SceneObject& obj) {
    const auto& comps = obj.Components();
    auto fill = [&](ObjectInfo& info) {
        info = ObjectInfo{};
        info.objectId = obj.Id();
        info.count = uint32_t(comps.size());
        for (size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (i < ObjectInfo::kMaxComponents) info.componentIds[i] = c->Id();
            if (!info.rect) info.rect = dynamic_cast<UiRect*>(c);
            if (!info.canvas) info.canvas = dynamic_cast<Canvas*>(c);
            if (!info.row) info.row = dynamic_cast<RowLayout*>(c);
            if (i >= 32) continue;
            if (dynamic_cast<UiGraphic*>(c)) info.graphics |= 1u << i;
            if (dynamic_cast<Button*>(c)) info.buttons |= 1u << i;
            if (dynamic_cast<PointerHandler*>(c)) info.handlers |= 1u << i;
        }
    };
    if (comps.size() > ObjectInfo::kMaxComponents) {
        fill(_uncached);
        return _uncached;
    }
    auto it = _info.find(&obj);
    if (it != _info.end()) {
        ObjectInfo& info = it->second;
        bool same = info.objectId == obj.Id() && info.count == comps.size();
        for (size_t i = 0; same && i < comps.size(); ++i) same = info.componentIds[i] == comps[i]->Id();
        if (!same) fill(info);
        return info;
    }
    // Records of destroyed objects are never looked up again; forget them all now and then.
    if (_info.size() >= kForgetAt) _info.clear();
    ObjectInfo& info = _info[&obj];
    fill(info);
    return info;
}

// Depth first from a canvas's object through active objects, not into nested canvases.
template <class Fn>
void UiSystem::Walk(SceneObject& obj, float alpha, bool isRoot, Fn& fn) {
    if (!Live(obj)) return;
    {
        // The record may be rewritten by the walk below; it is not used after the visit.
        const ObjectInfo& info = Info(obj);
        if (!isRoot && info.canvas) return;
        if (const UiRect* r = info.rect) alpha *= r->Alpha();
        fn(obj, info, alpha);
    }
    // By index: a visit may not add children, but reading the size each pass keeps it safe.
    const auto& children = obj.GetTransform().Children();
    for (size_t i = 0; i < children.size(); ++i) Walk(children[i]->Owner(), alpha, false, fn);
}

bool UiSystem::StopsPointer(const SceneObject& obj, const ObjectInfo& info, Vec2 screen) const {
    const auto& comps = obj.Components();
    if (info.graphics == 0 && info.buttons == 0 && comps.size() <= 32) return false;
    bool target = false;
    for (size_t i = 0; i < comps.size(); ++i) {
        const Component* c = comps[i].get();
        if (!Usable(c)) continue;
        if (Is<UiGraphic>(info.graphics, i, c) && static_cast<const UiGraphic*>(c)->RaycastTarget())
            target = true;
        if (Is<Button>(info.buttons, i, c)) target = true;
        if (target) break;
    }
    return target && info.rect && info.rect->ContainsScreenPoint(screen);
}

void UiSystem::Register(Canvas& canvas) {
    _canvases.emplace_back(&canvas);
    _layoutFrame = UINT64_MAX;
    _layoutDirty = true;
}

size_t UiSystem::CanvasCount() const {
    return size_t(
        std::count_if(_canvases.begin(), _canvases.end(), [](const Ref<Canvas>& c) { return bool(c); }));
}

void UiSystem::SortCanvases() {
    std::erase_if(_canvases, [](const Ref<Canvas>& c) { return c.Get() == nullptr; });
    // Insertion sort: stable, in place, and the list is nearly always in order already.
    for (size_t i = 1; i < _canvases.size(); ++i)
        for (size_t j = i; j > 0; --j) {
            const Canvas& a = *_canvases[j - 1];
            const Canvas& b = *_canvases[j];
            bool before =
                b.SortOrder() < a.SortOrder() || (b.SortOrder() == a.SortOrder() && b.Serial() < a.Serial());
            if (!before) break;
            std::swap(_canvases[j - 1], _canvases[j]);
        }
}

void UiSystem::Layout() {
    SortCanvases();
    // A row is arranged in every pass while it is enabled: what it reads (its children's
    // text widths among them) has no change mark of its own.
    bool rowArranged = false;
    auto visit = [&rowArranged](SceneObject&, const ObjectInfo& info, float) {
        if (UiRect* r = info.rect) r->Apply();
        if (RowLayout* row = info.row; Usable(row)) {
            row->Arrange();
            rowArranged = true;
        }
    };
    for (const Ref<Canvas>& c : _canvases) {
        Canvas* canvas = c.Get();
        if (!Usable(canvas)) continue;
        canvas->Apply();
        Walk(canvas->Owner(), 1.0f, true, visit);
    }
    _layoutFrame = _world.Clock().frameCount;
    // Marks made by the pass itself (a row sizing its children) are laid out already.
    _layoutDirty = rowArranged;
}

bool UiSystem::LayoutNeeded() const {
    if (_layoutDirty) return true;
    for (const Ref<Canvas>& c : _canvases) {
        const Canvas* canvas = c.Get();
        if (!canvas) return true;  // the list needs its sweep
        if (Usable(canvas) && canvas->PlacementStale()) return true;
    }
    return false;
}

void UiSystem::LayoutIfStale() {
    if (_layoutFrame == _world.Clock().frameCount) return;
    if (LayoutNeeded())
        Layout();
    else
        _layoutFrame = _world.Clock().frameCount;
}

SceneObject* UiSystem::HitTest(Vec2 screen) {
    LayoutIfStale();
    SceneObject* found = nullptr;
    auto visit = [&](SceneObject& obj, const ObjectInfo& info, float) {
        if (StopsPointer(obj, info, screen)) found = &obj;
    };
    // From the top canvas down; within one, the last hit in drawing order is on top.
    for (size_t i = _canvases.size(); i-- > 0;) {
        Canvas* canvas = _canvases[i].Get();
        if (!Usable(canvas)) continue;
        Walk(canvas->Owner(), 1.0f, true, visit);
        if (found) return found;
    }
    return nullptr;
}

bool UiSystem::IsOverInterface(Vec2 screen) {
    SceneObject* hit = HitTest(screen);
    _shared.frame = _world.Clock().frameCount;
    _shared.changes = _changes;
    _shared.point = screen;
    _shared.found = hit != nullptr;
    _shared.hit = hit;
    return hit != nullptr;
}

SceneObject* UiSystem::FingerHit(Vec2 screen) {
    const SharedHit& s = _shared;
    if (s.frame == _world.Clock().frameCount && s.changes == _changes && s.point == screen) {
        SceneObject* hit = s.hit.Get();
        if (!s.found) return nullptr;
        if (hit && Live(*hit)) return hit;
    }
    return HitTest(screen);
}

SceneObject* UiSystem::HandlerFor(SceneObject* hit) {
    for (SceneObject* o = hit; o;
         o = o->GetTransform().Parent() ? &o->GetTransform().Parent()->Owner() : nullptr) {
        const ObjectInfo& info = Info(*o);
        const auto& comps = o->Components();
        for (size_t i = 0; i < comps.size(); ++i)
            if (Usable(comps[i].get()) && Is<PointerHandler>(info.handlers, i, comps[i].get())) return o;
        if (info.canvas) break;
    }
    return nullptr;
}

UiSystem::Press* UiSystem::FindPress(int fingerId) {
    for (Press& p : _presses)
        if (p.fingerId == fingerId) return &p;
    return nullptr;
}

void UiSystem::Send(SceneObject* target, Event event, const PointerEvent& e) {
    if (!target || !Live(*target)) return;
    // A handler may destroy or disable its neighbours; hold them weakly for the dispatch.
    _handlers.clear();
    for (const auto& c : target->Components())
        if (dynamic_cast<PointerHandler*>(c.get())) _handlers.emplace_back(c.get());
    for (const Ref<Component>& ref : _handlers) {
        Component* c = ref.Get();
        if (!Usable(c)) continue;
        auto* h = dynamic_cast<PointerHandler*>(c);
        switch (event) {
            case Event::Down:
                h->OnPointerDown(e);
                break;
            case Event::Up:
                h->OnPointerUp(e);
                break;
            case Event::Enter:
                h->OnPointerEnter(e);
                break;
            case Event::Exit:
                h->OnPointerExit(e);
                break;
            case Event::Click:
                h->OnPointerClick(e);
                break;
        }
    }
}

void UiSystem::OnFingerDown(const Finger& f) {
    Press* p = FindPress(f.id);
    if (!p) {
        _presses.push_back({});
        p = &_presses.back();
    }
    SceneObject* target = HandlerFor(FingerHit(f.screenPosition));
    *p = {f.id, target, target, f.screenPosition};
    PointerEvent e{f.id, f.screenPosition, f.screenPosition};
    Send(target, Event::Enter, e);
    Send(target, Event::Down, e);
}

void UiSystem::OnFingerUpdate(const Finger& f) {
    Press* p = FindPress(f.id);
    if (!p) return;
    SceneObject* target = HandlerFor(FingerHit(f.screenPosition));
    if (p->hovered == target) return;
    PointerEvent e{f.id, f.screenPosition, p->pressPosition};
    SceneObject* old = p->hovered.Get();
    p->hovered = target;
    Send(old, Event::Exit, e);
    // The exit handler may have lifted the press record's storage; look it up again.
    Send(target, Event::Enter, e);
}

void UiSystem::OnFingerUp(const Finger& f) {
    Press* p = FindPress(f.id);
    if (!p) return;
    Press press = *p;
    std::erase_if(_presses, [&](const Press& q) { return q.fingerId == f.id; });
    PointerEvent e{f.id, f.screenPosition, press.pressPosition};
    SceneObject* pressed = press.pressed.Get();
    SceneObject* under = HandlerFor(FingerHit(f.screenPosition));
    Send(pressed, Event::Up, e);
    if (pressed && under == pressed) Send(pressed, Event::Click, e);
    Send(press.hovered.Get(), Event::Exit, e);
}

TextureId UiSystem::AtlasTexture(FontAtlas& atlas) {
    // Painted from the atlas when a renderer uploads it, which may then let the pixels go:
    // the atlas keeps its glyphs a byte a texel, the GL its own copy.
    auto add = [&] {
        return _world.System<TextureLibrary>().AddRepaintable(atlas.Name(), atlas.Width(), atlas.Height(),
                                                              [&atlas] { return atlas.GetImage(); });
    };
    for (AtlasUpload& u : _atlases)
        if (u.atlas == &atlas) {
            if (u.revision != atlas.Revision()) {
                u.texture = add();
                u.revision = atlas.Revision();
            }
            return u.texture;
        }
    TextureId id = add();
    _atlases.push_back({&atlas, atlas.Revision(), id});
    return id;
}

void UiSystem::CollectDraws(DrawList& out) {
    if (LayoutNeeded())
        Layout();
    else
        _layoutFrame = _world.Clock().frameCount;
    // Calls `fn(graphic, alpha)` for each usable graphic that shows under a canvas.
    auto eachGraphic = [this](Canvas& canvas, auto&& fn) {
        auto visit = [&fn](SceneObject& obj, const ObjectInfo& info, float alpha) {
            const auto& comps = obj.Components();
            if (alpha <= 0 || (info.graphics == 0 && comps.size() <= 32)) return;
            for (size_t i = 0; i < comps.size(); ++i)
                if (Component* comp = comps[i].get(); Is<UiGraphic>(info.graphics, i, comp) && Usable(comp))
                    fn(*static_cast<UiGraphic*>(comp), alpha);
        };
        Walk(canvas.Owner(), 1.0f, true, visit);
    };
    // Glyphs first, for every graphic that will draw: an atlas that grows while the draws are
    // collected would leave the uvs of text drawn before it pointing at the old layout.
    for (const Ref<Canvas>& c : _canvases)
        if (Canvas* canvas = c.Get(); Usable(canvas))
            eachGraphic(*canvas, [](UiGraphic& g, float) { g.PrepareDraw(); });
    for (const Ref<Canvas>& c : _canvases) {
        Canvas* canvas = c.Get();
        if (!Usable(canvas)) continue;
        UiDrawContext ctx{out, *this, 1.0f, canvas->SortOrder()};
        eachGraphic(*canvas, [&ctx](UiGraphic& g, float alpha) {
            ctx.alpha = alpha;
            g.CollectDraws(ctx);
        });
    }
}

}  // namespace eng
