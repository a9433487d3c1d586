// Korvo::DataSystem::SubscribableSO and TSubscribableSO<T>: event channels without an argument
// and with one argument of type T. The concrete channels (EventChannels.h) only name a type.
#pragma once

#include <utility>

#include "game/framework/SubscribableChannel.h"

namespace Korvo::DataSystem {

class SubscribableSO : public SubscribableChannel<> {
public:
    void EditorDebugInvoke() override { Invoke(); }

protected:
    SubscribableSO() = default;
};

template <class T>
class TSubscribableSO : public SubscribableChannel<T> {
public:
    void EditorDebugInvoke() override { this->Invoke(_editorDebugValue); }
    void SetEditorDebugValue(T value) { _editorDebugValue = std::move(value); }

protected:
    TSubscribableSO() = default;

    // The argument of the editor's debug raise.
    T _editorDebugValue{};
};

}  // namespace Korvo::DataSystem
