// Korvo::DataSystem::TDataSubscribableSO<T>: an event channel that also holds a current value
// and raises its event on every Set, also when the value did not change.
#pragma once

#include <utility>

#include "game/framework/SubscribableSO.h"

namespace Korvo::DataSystem {

template <class T>
class TDataSubscribableSO : public TSubscribableSO<T> {
public:
    const T& Value() const { return _value; }

    // Store, then raise through the overridable Invoke.
    void Set(T newValue) {
        _value = newValue;
        this->Invoke(newValue);
    }

    // Whether, and to what, the value is reset each time the asset is enabled.
    void SetInitializeOnLoad(bool initializeOnLoad, T initialValue) {
        _initializeOnLoad = initializeOnLoad;
        _initialValue = std::move(initialValue);
    }

    int _editorInvokerLevel() const override { return 4; }
    void OnEditorChange() override { this->Invoke(_value); }
    void EditorDebugInvoke() override { Set(this->_editorDebugValue); }

    // Resets without raising; without _initializeOnLoad the value is kept as it was.
    void OnLoaded() override {
        if (_initializeOnLoad) _value = _initialValue;
    }

protected:
    explicit TDataSubscribableSO(T value = T{}) : _value(std::move(value)) {}

private:
    T _value{};
    bool _initializeOnLoad = false;
    T _initialValue{};
};

}  // namespace Korvo::DataSystem
