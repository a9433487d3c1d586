// korvo::Popups: owner of the game's popup windows. It keeps one template per popup class,
// makes at most one popup object per class in the current scene (as siblings of its own
// object, usually under a canvas), and runs a prioritised queue of requests so that one
// popup is on screen at a time: a more urgent request displaces the one on screen, a less or
// equally urgent one waits behind it. Each frame it watches the slides of the popups it has
// shown.
//
// The queue and the template map are static: they outlive scene loads, and the next scene's
// Popups shows the surviving head again before its first frame. A scene that comes up without
// a Popups has nothing to show them on: the requests are dropped then, each with a log line,
// so none comes back later under a request made in that scene. The cache of popup objects
// and the watch list belong to the component and go with its scene.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/framework/Callback.h"
#include "game/ui/BasePopup.h"
#include "game/ui/ClassId.h"
#include "game/ui/PopupTask.h"

namespace korvo {

// A popup class's template: a recipe whose root carries a component of class `type`.
struct PopupTemplate {
    ClassId type = ClassId::Of<void>();
    eng::ObjectTemplate objectTemplate;

    template <class T>
    static PopupTemplate Of(eng::ObjectTemplate tmpl) {
        return {ClassId::Of<T>(), std::move(tmpl)};
    }
    // Empty slots are allowed and skipped.
    explicit operator bool() const { return bool(objectTemplate); }
};

class Popups : public eng::Component {
public:
    explicit Popups(std::vector<PopupTemplate> popupTemplates = {}) : templates(std::move(popupTemplates)) {}

    // Editor-set: one template per popup class; the first of a class wins.
    std::vector<PopupTemplate> templates;

    // Finds the scene's Popups when none is registered; null (and an error line) without one.
    static Popups* instance();
    static void initialiseIfItHasnt(Popups* current);

    // The popup object of a class, made from its template on first use. Get<T> also moves a
    // cached popup to the last place among its siblings, so it draws on top.
    template <class T>
    static T* Get();
    static BasePopup* Get(ClassId t);

    void Enqueue(std::shared_ptr<PopupTask> task, BasePopup& popup);
    // Called by a popup that slid out normally: drops the head, runs onComplete, shows the next.
    void ShowNext(Korvo::Callback onComplete);
    // Empties the queue; what is on screen stays and no completion action runs.
    void ClearAll();
    void ClearAllIncludingCache();
    template <class T>
    void ClearAllPopupsOfType() {
        ClearAllPopupsOfType(ClassId::Of<T>());
    }
    void ClearAllPopupsOfType(ClassId t);
    void RemoveMeFromTop(BasePopup& me);
    void SetLastShown(BasePopup& basePopup);
    bool IsPopupTypeShown(ClassId t) const;
    std::shared_ptr<PopupTask> GetCurrentTask() const;
    bool isThereAnyPopupAnymating() const;
    bool isThereAnyPopupShown() const;

    // The queued tasks' class names, head first, joined by "," (as the log lines show them).
    static std::string QueueText();
    static size_t QueueLength() { return _popupList.size(); }
    // Registers a template for a class that has none yet (as the templates list does).
    static void AddTemplate(const PopupTemplate& t);
    // Forgets the queue and the templates: a fresh session (tests start with it).
    static void ResetStatics();

    void OnCreated() override;
    void OnStarted() override;
    void OnUpdate() override;
    void OnDestroyed() override;

private:
    struct Entry {
        std::shared_ptr<PopupTask> task;
        ClassId popupClass;  // run-time class of the popup object that enqueued the task
    };

    void setAllTemplates();
    eng::SceneObject* InstantiateTemplate(ClassId t);
    BasePopup* PopupOf(const Entry& e) { return Get(e.popupClass); }
    void RemoveTask(const std::shared_ptr<PopupTask>& task);
    // After the next scene has loaded: drops the queue when that scene has no Popups.
    static void DropRequestsWithoutAHost(eng::World& world);

    std::unordered_map<ClassId, eng::Ref<BasePopup>> _popupsOnStageCached;
    std::vector<eng::Ref<BasePopup>> _lastShown;

    static inline std::unordered_map<ClassId, eng::ObjectTemplate> _templates;
    static inline eng::Ref<Popups> _instance;
    static inline std::list<Entry> _popupList;
};

template <class T>
T* Popups::Get() {
    Popups* self = instance();
    if (!self) return nullptr;
    const ClassId t = ClassId::Of<T>();
    auto it = self->_popupsOnStageCached.find(t);
    if (it != self->_popupsOnStageCached.end()) {
        if (T* cached = dynamic_cast<T*>(it->second.Get())) {
            cached->GetTransform().SetAsLastSibling();
            return cached;
        }
        // The object was destroyed with something else; make a fresh one.
        self->_popupsOnStageCached.erase(it);
    }
    if (eng::SceneObject* obj = self->InstantiateTemplate(t)) {
        if (T* popup = obj->GetComponent<T>()) {
            self->_popupsOnStageCached[t] = popup;
            return popup;
        }
        eng::Destroy(*obj);
    }
    eng::Log::Error("Unable to find popup " + t.FullName());
    return nullptr;
}

}  // namespace korvo
