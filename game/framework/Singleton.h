// korvo::Singleton<T>: base of the scene-wide managers. It records the first component of
// its kind that the scene creates, so other code reaches it through Instance() without a
// scene search. It never creates, finds, keeps or removes managers: the scene places them.
//
// A class derived from a manager shares the manager's slot: `class CustomGameManager : public
// GameManager` registers in Singleton<GameManager>.
#pragma once

#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace korvo {

template <class T>
class Singleton : public eng::Component {
public:
    // The registered manager, or null: before the first one was created and after it was
    // destroyed. Never searches and never creates.
    static T* Instance() { return instance.Get(); }
    // True while the slot holds a live component (a destroyed one reads as null).
    static bool IsInitialized() { return instance.Get() != nullptr; }

protected:
    // Registration lives in these two hooks, sealed so that an override cannot skip it.
    // Subclasses extend them through OnSingletonCreated / OnSingletonDestroyed.
    void OnCreated() final {
        static_assert(std::is_base_of_v<Singleton<T>, T>, "T must derive from Singleton<T>");
        if (instance.Get()) {
            eng::Log::Error("Trying to instantiate a second instance of singleton class " +
                            eng::SimpleTypeName(typeid(*this)));
        } else {
            instance.Reset(static_cast<T*>(this));
        }
        OnSingletonCreated();
    }

    void OnDestroyed() final {
        OnSingletonDestroyed();
        // A rejected duplicate leaves the registered manager in place.
        if (instance.Get() == static_cast<T*>(this)) instance.Reset();
    }

    // Runs right after registration, for a rejected duplicate too (it stays in the scene and
    // does its own start-up); IsRegisteredInstance() tells the two apart.
    virtual void OnSingletonCreated() {}
    // Runs before the slot is cleared, so Instance() still answers during it.
    virtual void OnSingletonDestroyed() {}

    bool IsRegisteredInstance() const { return instance.Get() == static_cast<const T*>(this); }

private:
    static inline eng::Ref<T> instance;
};

}  // namespace korvo
