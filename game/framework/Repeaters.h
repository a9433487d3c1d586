// Event repeaters: components that, while enabled, subscribe to one channel and forward each
// event to a callback list that the scene binds. One generic base; the concrete repeaters only
// hold their channel. An empty channel field makes enabling and disabling do nothing.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vec3.h"
#include "game/framework/CallbackList.h"
#include "game/framework/EventChannels.h"

namespace Korvo::DataSystem {

// Keeps two facts apart: the channel the subclass names now, asked through ChannelForEvents, and
// the channel that really holds the subscription, kept in _subscribed. Control runs from the
// channel's Invoke to OnEventRaised and on to the bound callbacks, all within the raise itself.
template <class ChannelT, class... Args>
class BasicRepeater : public eng::Component {
public:
    CallbackList<Args...>& OnEventRaisedCallbacks() { return _onEventRaised; }

    // Enabling adds a subscription but forwards no value; callbacks first run at the next raise.
    // Calls must pair with OnDisabled: the channel keeps duplicates, so two enables in a row would
    // forward each event twice, and one disable would remove just one of them.
    void OnEnabled() override {
        // Set even when the field is empty, so that a channel given later through ReplaceChannel
        // is subscribed to at once.
        _listening = true;
        if (ChannelT* channel = ChannelForEvents()) {
            channel->Subscribe(Forwarding());
            _subscribed.Reset(channel);
        }
    }
    void OnDisabled() override {
        // The channel subscribed to, which is the one in the field unless it was replaced.
        if (ChannelT* channel = _subscribed.Get()) channel->Unsubscribe(Forwarding());
        // With this cleared, a second disable finds no channel and unsubscribes nothing.
        _subscribed.Reset();
        _listening = false;
    }

protected:
    // Asked once per enable. Null means there is nothing to subscribe to.
    virtual ChannelT* ChannelForEvents() const = 0;

    // Sets a channel field; while enabled, the subscription moves to the new channel (also when
    // the old channel is gone, which leaves nothing to unsubscribe from).
    template <class Field, class NewChannel>
    void ReplaceChannel(Field& field, NewChannel* channel) {
        // Copied first because OnDisabled clears _listening; testing the member afterwards would
        // never enable again. Enabled on channel A and given B, this unsubscribes from A, stores B
        // and subscribes to B. Given A again, the subscription moves to the end of A's list. While
        // disabled, only the field changes.
        const bool listening = _listening;
        if (listening) OnDisabled();
        field.Reset(channel);
        if (listening) OnEnabled();
    }

    void OnEventRaised(const Args&... args) { _onEventRaised.Invoke(args...); }

    CallbackList<Args...> _onEventRaised;

private:
    // Builds a fresh subscription on each call. Equality compares target and method, so the one
    // built for Unsubscribe matches the one added earlier and none needs storing.
    Subscription<Args...> Forwarding() {
        return Subscription<Args...>::template Of<&BasicRepeater::OnEventRaised>(*this);
    }

    // Reads as null once the channel is destroyed, which is why OnDisabled tests it.
    eng::Ref<ChannelT> _subscribed;
    // Between the enable hook and the disable hook, with a live channel or not.
    bool _listening = false;
};

// The field is protected so that a subclass can replace it, which has to go through ReplaceChannel
// for the subscription to follow.
class Repeater : public BasicRepeater<SubscribableSO> {
protected:
    explicit Repeater(SubscribableSO* eventSO) : _eventSO(eventSO) {}
    SubscribableSO* ChannelForEvents() const override { return _eventSO.Get(); }

    eng::Ref<SubscribableSO> _eventSO;
};

// Binds the argument type once for the channel and the callbacks. ChannelForEvents is final here,
// so a concrete repeater supplies its channel through _tSubscribableSO alone.
template <class T>
class TRepeater : public BasicRepeater<TSubscribableSO<T>, T> {
protected:
    virtual TSubscribableSO<T>* _tSubscribableSO() const = 0;
    TSubscribableSO<T>* ChannelForEvents() const final { return _tSubscribableSO(); }
};

class EventRepeater final : public Repeater {
public:
    // Stores the channel without subscribing; that waits for OnEnabled.
    explicit EventRepeater(SubscribableSO* eventSO = nullptr) : Repeater(eventSO) {}
    void SetChannel(SubscribableSO* eventSO) { ReplaceChannel(_eventSO, eventSO); }
};

class BoolEventRepeater final : public TRepeater<bool> {
public:
    explicit BoolEventRepeater(BoolEventSO* channel = nullptr) : _boolEventSO(channel) {}
    void SetChannel(BoolEventSO* channel) { ReplaceChannel(_boolEventSO, channel); }

protected:
    // Converts the concrete channel to the base that BasicRepeater subscribes to; an empty field
    // gives null.
    TSubscribableSO<bool>* _tSubscribableSO() const override { return _boolEventSO.Get(); }

private:
    eng::Ref<BoolEventSO> _boolEventSO;
};

class IntEventRepeater final : public TRepeater<int32_t> {
public:
    explicit IntEventRepeater(IntEventSO* channel = nullptr) : _intEventSO(channel) {}
    void SetChannel(IntEventSO* channel) { ReplaceChannel(_intEventSO, channel); }

protected:
    TSubscribableSO<int32_t>* _tSubscribableSO() const override { return _intEventSO.Get(); }

private:
    eng::Ref<IntEventSO> _intEventSO;
};

class FloatEventRepeater final : public TRepeater<float> {
public:
    explicit FloatEventRepeater(FloatEventSO* channel = nullptr) : _floatEventSO(channel) {}
    void SetChannel(FloatEventSO* channel) { ReplaceChannel(_floatEventSO, channel); }

protected:
    TSubscribableSO<float>* _tSubscribableSO() const override { return _floatEventSO.Get(); }

private:
    eng::Ref<FloatEventSO> _floatEventSO;
};

// The string passes by const reference from the channel's Invoke to the callback list, with no
// copy made on the way by the repeater.
class StringEventRepeater final : public TRepeater<std::string> {
public:
    explicit StringEventRepeater(StringEventSO* channel = nullptr) : _stringEventSO(channel) {}
    void SetChannel(StringEventSO* channel) { ReplaceChannel(_stringEventSO, channel); }

protected:
    TSubscribableSO<std::string>* _tSubscribableSO() const override { return _stringEventSO.Get(); }

private:
    eng::Ref<StringEventSO> _stringEventSO;
};

class Vector3EventRepeater final : public TRepeater<eng::Vec3> {
public:
    explicit Vector3EventRepeater(Vector3EventSO* channel = nullptr) : _vector3EventSO(channel) {}
    void SetChannel(Vector3EventSO* channel) { ReplaceChannel(_vector3EventSO, channel); }

protected:
    TSubscribableSO<eng::Vec3>* _tSubscribableSO() const override { return _vector3EventSO.Get(); }

private:
    eng::Ref<Vector3EventSO> _vector3EventSO;
};

// Differs from BoolEventRepeater in the channel type alone. Enabling it does not replay a value
// the channel may already hold.
class BoolDataRepeater final : public TRepeater<bool> {
public:
    explicit BoolDataRepeater(BoolDataSO* channel = nullptr) : _boolDataSO(channel) {}
    void SetChannel(BoolDataSO* channel) { ReplaceChannel(_boolDataSO, channel); }

protected:
    TSubscribableSO<bool>* _tSubscribableSO() const override { return _boolDataSO.Get(); }

private:
    eng::Ref<BoolDataSO> _boolDataSO;
};

class IntDataRepeater final : public TRepeater<int32_t> {
public:
    explicit IntDataRepeater(IntDataSO* channel = nullptr) : _intDataSO(channel) {}
    void SetChannel(IntDataSO* channel) { ReplaceChannel(_intDataSO, channel); }

protected:
    TSubscribableSO<int32_t>* _tSubscribableSO() const override { return _intDataSO.Get(); }

private:
    eng::Ref<IntDataSO> _intDataSO;
};

class FloatDataRepeater final : public TRepeater<float> {
public:
    explicit FloatDataRepeater(FloatDataSO* channel = nullptr) : _floatDataSO(channel) {}
    void SetChannel(FloatDataSO* channel) { ReplaceChannel(_floatDataSO, channel); }

protected:
    TSubscribableSO<float>* _tSubscribableSO() const override { return _floatDataSO.Get(); }

private:
    eng::Ref<FloatDataSO> _floatDataSO;
};

}  // namespace Korvo::DataSystem
