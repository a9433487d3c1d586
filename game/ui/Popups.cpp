// The popup queue: registration, templates, the per-class popup objects and the prioritised
// queue of requests.
#include "game/ui/Popups.h"

#include <algorithm>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"

namespace korvo {

namespace {

std::string NamesOf(const auto& list) {
    std::string out;
    for (const auto& e : list) {
        if (!out.empty()) out += ",";
        out += e.task->Type.FullName();
    }
    return out;
}

// Depth first over active objects.
Popups* FindIn(eng::SceneObject& obj) {
    if (!obj.ActiveInHierarchy() || obj.IsDestroyPending()) return nullptr;
    if (auto* p = obj.GetComponent<Popups>())
        if (!p->IsDestroyPending()) return p;
    for (eng::Transform* c : obj.GetTransform().Children())
        if (Popups* p = FindIn(c->Owner())) return p;
    return nullptr;
}

}  // namespace

Popups* Popups::instance() {
    initialiseIfItHasnt(nullptr);
    return _instance.Get();
}

void Popups::initialiseIfItHasnt(Popups* current) {
    if (_instance.Get()) return;
    _instance.Reset(current);
    if (!_instance.Get() && eng::World::HasCurrent()) {
        eng::World& world = eng::World::Current();
        for (eng::SceneObject* root : world.Roots(world.ActiveScene()))
            if (Popups* p = FindIn(*root)) {
                _instance.Reset(p);
                break;
            }
    }
    if (Popups* self = _instance.Get())
        self->setAllTemplates();
    else
        eng::Log::Error("Popups instance couldn't be found in the scene");
}

void Popups::setAllTemplates() {
    // The first template of a class wins, also over one known from an earlier scene.
    for (const PopupTemplate& t : templates) AddTemplate(t);
}

void Popups::AddTemplate(const PopupTemplate& t) {
    if (t && !_templates.contains(t.type)) _templates.emplace(t.type, t.objectTemplate);
}

void Popups::ResetStatics() {
    _popupList.clear();
    _templates.clear();
    _instance.Reset();
}

std::string Popups::QueueText() {
    return NamesOf(_popupList);
}

void Popups::OnCreated() {
    if (Popups* old = _instance.Get(); old && old != this) {
        // The newest Popups replaces an older one.
        GetWorld().Destroy(old->Owner());
        _instance.Reset();
    }
    initialiseIfItHasnt(this);
}

void Popups::OnStarted() {
    // A queue that survived a scene load comes back on this scene's popup objects.
    // A head requested since this component was made is on screen already.
    if (_popupList.empty()) return;
    Entry head = _popupList.front();
    if (BasePopup* p = Get(head.popupClass); p && !p->IsVisible()) p->ShowNow(head.task);
}

void Popups::OnDestroyed() {
    // The requests wait for the next scene; it decides whether they can be shown there.
    if (_popupList.empty()) return;
    auto* scenes = GetWorld().FindSystem<eng::SceneManager>();
    if (!scenes) return;
    // Once, at the next load: the listener removes itself.
    eng::World* world = &GetWorld();
    auto id = std::make_shared<eng::SceneManager::ListenerId>(0);
    *id = scenes->SubscribeLoaded([world, scenes, id](int, const std::string&) {
        scenes->UnsubscribeLoaded(*id);
        DropRequestsWithoutAHost(*world);
    });
}

void Popups::DropRequestsWithoutAHost(eng::World& world) {
    if (_popupList.empty()) return;
    // A host made with the new scene shows the head before its first frame.
    if (_instance.Get()) return;
    for (eng::SceneObject* root : world.Roots(world.ActiveScene()))
        if (FindIn(*root)) return;
    while (!_popupList.empty()) {
        eng::Log::Info(_popupList.front().task->Type.FullName() +
                       " dropped: the new scene has no popups. Popup list: " + QueueText());
        _popupList.pop_front();
    }
}

void Popups::OnUpdate() {
    // Indexed: a completed slide may show another popup, which joins the list during the walk.
    for (size_t i = 0; i < _lastShown.size();) {
        BasePopup* p = _lastShown[i].Get();
        if (p && p->IsVisible()) {
            p->CheckForAnimator();
            ++i;
        } else {
            _lastShown.erase(_lastShown.begin() + std::ptrdiff_t(i));
        }
    }
}

eng::SceneObject* Popups::InstantiateTemplate(ClassId t) {
    auto it = _templates.find(t);
    if (it == _templates.end()) return nullptr;
    eng::SceneObject& obj = GetWorld().Instantiate(it->second, GetTransform().Parent());
    obj.SetActive(false);
    return &obj;
}

BasePopup* Popups::Get(ClassId t) {
    Popups* self = instance();
    if (!self) return nullptr;
    auto it = self->_popupsOnStageCached.find(t);
    if (it != self->_popupsOnStageCached.end()) {
        if (BasePopup* cached = it->second.Get()) return cached;
        self->_popupsOnStageCached.erase(it);
    }
    if (eng::SceneObject* obj = self->InstantiateTemplate(t)) {
        if (BasePopup* popup = obj->GetComponent<BasePopup>()) {
            self->_popupsOnStageCached[t] = popup;
            return popup;
        }
        // A template that builds no popup leaves nothing behind.
        eng::Destroy(*obj);
    }
    eng::Log::Error("Unable to find popup " + t.FullName());
    return nullptr;
}

void Popups::RemoveTask(const std::shared_ptr<PopupTask>& task) {
    auto it =
        std::find_if(_popupList.begin(), _popupList.end(), [&](const Entry& e) { return e.task == task; });
    if (it != _popupList.end()) _popupList.erase(it);
}

void Popups::Enqueue(std::shared_ptr<PopupTask> task, BasePopup& popup) {
    if (!task) {
        eng::Log::Error("Popups: a request without a task is ignored");
        return;
    }
    if (!_popupList.empty()) {
        eng::Log::Info(task->Type.FullName() + " not shown immediately. Popup list: " + QueueText());
        const Entry head = _popupList.front();
        BasePopup* headPopup = PopupOf(head);
        const bool headVisible = headPopup && headPopup->IsVisible();
        if (head.task->Priority >= task->Priority && headVisible) {
            auto at = _popupList.begin();
            for (auto next = std::next(at);
                 next != _popupList.end() && next->task->Priority >= task->Priority; ++next)
                at = next;
            _popupList.insert(std::next(at), Entry{std::move(task), ClassId::OfObject(popup)});
            return;
        }
        if (head.task->AutoDismiss) {
            if (headVisible) {
                headPopup->AutoDismiss();
            } else {
                // No slide-out will carry its completion actions: the request closes here.
                for (const Korvo::Callback& cb : head.task->CompletionActions)
                    if (cb) cb();
            }
            eng::Log::Info(head.popupClass.FullName() + " auto-dismissed. Popup list: " + QueueText());
            RemoveTask(head.task);
        } else if (headPopup && headPopup->IsClosing()) {
            // Already on its way out after an answer: let that close finish as a dismissal,
            // rather than drop the answer and bring the popup back later.
            headPopup->AutoDismiss();
            RemoveTask(head.task);
        } else if (headPopup) {
            headPopup->HideSilently({});
        }
    }
    std::shared_ptr<PopupTask> shown = task;
    _popupList.push_front(Entry{std::move(task), ClassId::OfObject(popup)});
    popup.ShowNow(shown);
}

void Popups::ShowNext(Korvo::Callback onComplete) {
    if (!_popupList.empty()) _popupList.pop_front();
    if (onComplete) onComplete();
    if (_popupList.empty()) return;
    Entry head = _popupList.front();
    if (BasePopup* p = PopupOf(head); p && !p->IsVisible()) p->ShowNow(head.task);
}

void Popups::ClearAll() {
    _popupList.clear();
}

void Popups::ClearAllIncludingCache() {
    ClearAll();
    _popupsOnStageCached.clear();
}

void Popups::ClearAllPopupsOfType(ClassId t) {
    bool removedHead = false;
    for (auto it = _popupList.begin(); it != _popupList.end();) {
        auto next = std::next(it);
        if (it->task->Type == t) {
            BasePopup* p = PopupOf(*it);
            if (p && p->IsVisible()) {
                p->HideSilently({});
                if (it == _popupList.begin()) removedHead = true;
                _popupList.erase(it);
            }
        }
        it = next;
    }
    if (removedHead && !_popupList.empty()) {
        Entry head = _popupList.front();
        if (BasePopup* p = PopupOf(head)) p->ShowNow(head.task);
    }
}

void Popups::RemoveMeFromTop(BasePopup& me) {
    if (_popupList.empty()) {
        eng::Log::Warning("Popups: RemoveMeFromTop on an empty queue");
        return;
    }
    if (_popupList.front().popupClass == ClassId::OfObject(me)) _popupList.pop_front();
}

void Popups::SetLastShown(BasePopup& basePopup) {
    // Once per popup: a second entry would check it twice a frame and end its slide a frame
    // early, which is what counting the checks is there to prevent.
    for (const eng::Ref<BasePopup>& p : _lastShown)
        if (p.Get() == &basePopup) return;
    _lastShown.emplace_back(&basePopup);
}

bool Popups::IsPopupTypeShown(ClassId t) const {
    return !_popupList.empty() && _popupList.front().task->Type == t;
}

std::shared_ptr<PopupTask> Popups::GetCurrentTask() const {
    return _popupList.empty() ? nullptr : _popupList.front().task;
}

bool Popups::isThereAnyPopupAnymating() const {
    if (_popupList.empty()) return false;
    BasePopup* p = Get(_popupList.front().popupClass);
    return p && p->animating();
}

bool Popups::isThereAnyPopupShown() const {
    return !_popupList.empty();
}

}  // namespace korvo
