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

// Depth first from a canvas's object through active objects, not into nested canvases.
template <class Fn>
void Walk(SceneObject& obj, float alpha, bool isRoot, Fn& fn) {
    if (!Live(obj)) return;
    if (!isRoot && obj.GetComponent<Canvas>()) return;
    if (const UiRect* r = obj.GetComponent<UiRect>()) alpha *= r->Alpha();
    fn(obj, alpha);
    // By index: a visit may not add children, but reading the size each pass keeps it safe.
    const auto& children = obj.GetTransform().Children();
    for (size_t i = 0; i < children.size(); ++i) Walk(children[i]->Owner(), alpha, false, fn);
}

bool StopsPointer(const SceneObject& obj, Vec2 screen) {
    bool target = false;
    for (const auto& c : obj.Components()) {
        if (!Usable(c.get())) continue;
        if (auto* g = dynamic_cast<const UiGraphic*>(c.get()); g && g->RaycastTarget()) target = true;
        if (dynamic_cast<const Button*>(c.get())) target = true;
        if (target) break;
    }
    if (!target) return false;
    const UiRect* r = obj.GetComponent<UiRect>();
    return r && r->ContainsScreenPoint(screen);
}

}  // namespace

void MarkLayoutDirty(const Component& c) {
    if (UiSystem* ui = c.GetWorld().FindSystem<UiSystem>()) ui->MarkLayoutDirty();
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
    auto visit = [&rowArranged](SceneObject& obj, float) {
        if (UiRect* r = obj.GetComponent<UiRect>()) r->Apply();
        if (RowLayout* row = obj.GetComponent<RowLayout>(); Usable(row)) {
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
    auto visit = [&](SceneObject& obj, float) {
        if (StopsPointer(obj, screen)) found = &obj;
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

SceneObject* UiSystem::HandlerFor(SceneObject* hit) {
    for (SceneObject* o = hit; o;
         o = o->GetTransform().Parent() ? &o->GetTransform().Parent()->Owner() : nullptr) {
        for (const auto& c : o->Components())
            if (Usable(c.get()) && dynamic_cast<PointerHandler*>(c.get())) return o;
        if (o->GetComponent<Canvas>()) break;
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
    SceneObject* target = HandlerFor(HitTest(f.screenPosition));
    *p = {f.id, target, target, f.screenPosition};
    PointerEvent e{f.id, f.screenPosition, f.screenPosition};
    Send(target, Event::Enter, e);
    Send(target, Event::Down, e);
}

void UiSystem::OnFingerUpdate(const Finger& f) {
    Press* p = FindPress(f.id);
    if (!p) return;
    SceneObject* target = HandlerFor(HitTest(f.screenPosition));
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
    SceneObject* under = HandlerFor(HitTest(f.screenPosition));
    Send(pressed, Event::Up, e);
    if (pressed && under == pressed) Send(pressed, Event::Click, e);
    Send(press.hovered.Get(), Event::Exit, e);
}

TextureId UiSystem::AtlasTexture(FontAtlas& atlas) {
    for (AtlasUpload& u : _atlases)
        if (u.atlas == &atlas) {
            if (u.revision != atlas.Revision()) {
                u.texture = _world.System<TextureLibrary>().Add(atlas.Name(), atlas.GetImage());
                u.revision = atlas.Revision();
            }
            return u.texture;
        }
    TextureId id = _world.System<TextureLibrary>().Add(atlas.Name(), atlas.GetImage());
    _atlases.push_back({&atlas, atlas.Revision(), id});
    return id;
}

void UiSystem::CollectDraws(DrawList& out) {
    if (LayoutNeeded())
        Layout();
    else
        _layoutFrame = _world.Clock().frameCount;
    for (const Ref<Canvas>& c : _canvases) {
        Canvas* canvas = c.Get();
        if (!Usable(canvas)) continue;
        UiDrawContext ctx{out, *this, 1.0f, canvas->SortOrder()};
        auto visit = [&ctx](SceneObject& obj, float alpha) {
            if (alpha <= 0) return;
            ctx.alpha = alpha;
            for (const auto& comp : obj.Components())
                if (auto* g = dynamic_cast<UiGraphic*>(comp.get()); g && Usable(g)) g->CollectDraws(ctx);
        };
        Walk(canvas->Owner(), 1.0f, true, visit);
    }
}

}  // namespace eng
