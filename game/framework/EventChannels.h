// The concrete event channels: one thin class per argument type, and the value channels with
// their extra operations (Switch, Increment), which go through Set like every change.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math/Vec3.h"
#include "game/framework/SubscribableSO.h"
#include "game/framework/TDataSubscribableSO.h"

namespace Korvo::DataSystem {

class EventSO final : public SubscribableSO {};
class BoolEventSO final : public TSubscribableSO<bool> {};
class IntEventSO final : public TSubscribableSO<int32_t> {};
class FloatEventSO final : public TSubscribableSO<float> {};
class StringEventSO final : public TSubscribableSO<std::string> {};
class Vector3EventSO final : public TSubscribableSO<eng::Vec3> {};

class BoolDataSO final : public TDataSubscribableSO<bool> {
public:
    explicit BoolDataSO(bool value = false) : TDataSubscribableSO(value) {}
    void Switch() { Set(!Value()); }
};

class IntDataSO final : public TDataSubscribableSO<int32_t> {
public:
    explicit IntDataSO(int32_t value = 0) : TDataSubscribableSO(value) {}
    // 32-bit wrap-around addition.
    void Increment(int32_t amount) {
        Set(static_cast<int32_t>(static_cast<uint32_t>(Value()) + static_cast<uint32_t>(amount)));
    }
};

class FloatDataSO final : public TDataSubscribableSO<float> {
public:
    explicit FloatDataSO(float value = 0.0f) : TDataSubscribableSO(value) {}
    void Increment(float amount) { Set(Value() + amount); }
};

}  // namespace Korvo::DataSystem
