/*
 * Exercises the publish and subscribe channels: plain event channels that pass an argument on, and
 * data channels that also keep a value and raise it when set. Subscribers are small structs that
 * record what they receive, so order, repetition and absence of calls can be read afterwards. A
 * subscription is identified by its target and method, which lets a test build an equal one again
 * to remove it. Several tests change the list or destroy a target in the middle of a raise, where
 * a raise works on a snapshot but still skips targets that are gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/framework/EventChannels.h"

namespace {

using namespace Korvo::DataSystem;

// A subscriber that notes what it received, under its own name.
struct Listener {
    // Shared between listeners when the order of calls across them matters. It stays null where a
    // listener's own values are enough.
    std::vector<std::string>* journal = nullptr;
    std::string name;
    std::vector<int32_t> got;
    void OnInt(int32_t v) {
        got.push_back(v);
        if (journal) journal->push_back(name);
    }
    // Has the same signature as OnInt, so a subscription to it differs from On(l) in the method
    // alone.
    void OnOtherInt(int32_t) {}
};

using IntSub = Subscription<int32_t>;

// Builds a new but equal subscription on each call, so the tests can unsubscribe without keeping
// the one they subscribed with.
IntSub On(Listener& l) {
    return IntSub::Of<&Listener::OnInt>(l);
}

// A free function has no target object to hold a count, so it lives here and must be reset before
// a raise is measured.
int g_freeCalls = 0;
void FreeCounter(int32_t) {
    ++g_freeCalls;
}

// Overrides nothing, so GetSubscribers runs the base version, which returns a present but empty
// list. A channel without subscribers returns no list at all.
class PlainAsset final : public BaseSubscribableSO {};

TEST(EventChannel, GetSubscribersIsNothingWithoutSubscribersAndEmptyOnTheBase) {
    PlainAsset base;
    ASSERT_TRUE(base.GetSubscribers().has_value());
    EXPECT_TRUE(base.GetSubscribers()->empty());

    IntEventSO channel;
    EXPECT_FALSE(channel.GetSubscribers().has_value());
    Listener a, b;
    channel.Subscribe(On(a));
    channel.Subscribe(On(b));
    auto subs = channel.GetSubscribers();
    ASSERT_TRUE(subs.has_value());
    ASSERT_EQ(subs->size(), 2u);
    EXPECT_EQ((*subs)[0], On(a).Id());
    EXPECT_EQ((*subs)[1], On(b).Id());
    // Removing the last subscriber must bring back the state without a list, not leave an empty
    // one behind.
    channel.Unsubscribe(On(a));
    channel.Unsubscribe(On(b));
    EXPECT_FALSE(channel.GetSubscribers().has_value());
}

TEST(EventChannel, RaisesEverySubscriberInSubscriptionOrder) {
    IntEventSO channel;
    std::vector<std::string> journal;
    Listener a{&journal, "a"}, b{&journal, "b"};
    channel.Invoke(1);  // none: nothing happens
    channel.Subscribe(On(a));
    channel.Subscribe(On(b));
    channel.Subscribe(IntSub::Of(&FreeCounter));
    g_freeCalls = 0;
    channel.Invoke(7);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(a.got, std::vector<int32_t>{7});
    EXPECT_EQ(g_freeCalls, 1);
}

TEST(EventChannel, SubscribingTwiceCallsTwiceAndOneUnsubscribeLeavesOne) {
    IntEventSO channel;
    Listener a;
    channel.Subscribe(On(a));
    channel.Subscribe(On(a));
    channel.Invoke(1);
    EXPECT_EQ(a.got.size(), 2u);
    channel.Unsubscribe(On(a));
    channel.Invoke(2);
    // The first raise reached both subscriptions and gave 1, 1. The second reached the one that
    // was left and gave 2.
    EXPECT_EQ(a.got, (std::vector<int32_t>{1, 1, 2}));
    EXPECT_EQ(channel.SubscriberCount(), 1u);
}

TEST(EventChannel, UnsubscribeRemovesTheLastEqualSubscriptionOnly) {
    IntEventSO channel;
    Listener a, b;
    channel.Subscribe(On(a));
    channel.Subscribe(On(b));
    channel.Subscribe(On(a));
    // Same target with another method, or another target: not equal, nothing removed.
    channel.Unsubscribe(IntSub::Of<&Listener::OnOtherInt>(a));
    Listener stranger;
    channel.Unsubscribe(On(stranger));
    EXPECT_EQ(channel.SubscriberCount(), 3u);

    // The list is a, b, a. Removing the last match leaves a, b; removing the first would leave b,
    // a, which the order checks below would catch.
    channel.Unsubscribe(On(a));
    auto subs = channel.GetSubscribers();
    ASSERT_EQ(subs->size(), 2u);
    EXPECT_EQ((*subs)[0], On(a).Id());
    EXPECT_EQ((*subs)[1], On(b).Id());
}

// Unsubscribes itself, and optionally another, when raised; may subscribe a newcomer.
struct SelfRemover {
    IntEventSO* channel = nullptr;
    Listener* other = nullptr;
    Listener* newcomer = nullptr;
    int calls = 0;
    void OnInt(int32_t) {
        ++calls;
        // Edits the channel's list while the channel is still raising, which must not disturb the
        // calls that remain in that raise.
        channel->Unsubscribe(IntSub::Of<&SelfRemover::OnInt>(*this));
        if (other) channel->Unsubscribe(On(*other));
        if (newcomer) channel->Subscribe(On(*newcomer));
    }
};

TEST(EventChannel, ChangesDuringARaiseTakeEffectFromTheNextRaise) {
    IntEventSO channel;
    Listener later, newcomer;
    // The remover is subscribed first, so later is already unsubscribed when its turn comes in the
    // first raise.
    SelfRemover remover{&channel, &later, &newcomer};
    channel.Subscribe(IntSub::Of<&SelfRemover::OnInt>(remover));
    channel.Subscribe(On(later));

    channel.Invoke(1);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(later.got, std::vector<int32_t>{1});  // removed mid-raise, still called in it
    EXPECT_TRUE(newcomer.got.empty());              // added mid-raise, not called in it

    // The remover and later left the list during the first raise, so the newcomer is the one
    // subscriber that receives 2.
    channel.Invoke(2);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(later.got, std::vector<int32_t>{1});
    EXPECT_EQ(newcomer.got, std::vector<int32_t>{2});
}

// A component subscriber: destroyed targets are skipped even inside a raise's snapshot.
class IntProbe final : public eng::Component {
public:
    explicit IntProbe(std::vector<int32_t>& got) : _got(got) {}
    void OnInt(int32_t v) { _got.push_back(v); }

private:
    // Refers to the test's vector, so the received values can still be read after the probe has
    // been destroyed.
    std::vector<int32_t>& _got;
};

struct Destroyer {
    eng::World* world = nullptr;
    eng::Ref<eng::SceneObject> victim;
    void OnInt(int32_t) {
        // The reference tests false once the object is gone, so the second raise does not try to
        // destroy it again.
        if (victim) world->DestroyImmediate(*victim);
    }
};

TEST(EventChannel, ATargetDestroyedDuringARaiseIsNotCalled) {
    eng::World world;
    IntEventSO channel;
    eng::SceneObject& obj = world.CreateObject("Probe");
    std::vector<int32_t> got;
    IntProbe& probe = obj.AddComponent<IntProbe>(got);
    channel.Subscribe(IntSub::Of<&IntProbe::OnInt>(probe));
    channel.Invoke(1);
    // The probe is taken out and added again behind the destroyer. In its old place it would
    // receive the 3 before being destroyed.
    channel.Unsubscribe(IntSub::Of<&IntProbe::OnInt>(probe));
    Destroyer destroyer{&world, eng::Ref<eng::SceneObject>(obj)};
    channel.Subscribe(IntSub::Of<&Destroyer::OnInt>(destroyer));
    channel.Subscribe(IntSub::Of<&IntProbe::OnInt>(probe));
    channel.Invoke(3);  // the probe is freed before its turn; ASan would flag a call
    channel.Invoke(4);
    EXPECT_EQ(got, std::vector<int32_t>{1});
    // The dead probe is skipped when raising, but its subscription stays in the list until someone
    // unsubscribes it.
    EXPECT_EQ(channel.SubscriberCount(), 2u);
}

TEST(EventChannel, TypedChannelsCarryTheirArgument) {
    struct Sink {
        std::string text;
        eng::Vec3 point;
        bool flag = false;
        int noArg = 0;
        void OnText(const std::string& s) { text = s; }
        void OnPoint(eng::Vec3 p) { point = p; }
        void OnFlag(bool b) { flag = b; }
        void OnEvent() { ++noArg; }
    } sink;
    StringEventSO text;
    Vector3EventSO point;
    BoolEventSO flag;
    EventSO plain;
    text.Subscribe<&Sink::OnText>(sink);
    point.Subscribe<&Sink::OnPoint>(sink);
    flag.Subscribe<&Sink::OnFlag>(sink);
    plain.Subscribe<&Sink::OnEvent>(sink);
    text.Invoke("hello");
    point.Invoke(eng::Vec3{1, 2, 3});
    flag.Invoke(true);
    plain.Invoke();
    // With no argument to supply, the debug raise acts like Invoke, which brings noArg to 2.
    plain.EditorDebugInvoke();
    EXPECT_EQ(sink.text, "hello");
    EXPECT_EQ(sink.point.z, 3.0f);
    EXPECT_TRUE(sink.flag);
    EXPECT_EQ(sink.noArg, 2);
    // A subscription is removed by naming the same method and target as when it was added.
    plain.Unsubscribe<&Sink::OnEvent>(sink);
    plain.Invoke();
    EXPECT_EQ(sink.noArg, 2);
}

TEST(EventChannel, EditorDebugInvokeRaisesTheDebugValue) {
    IntEventSO channel;
    Listener a;
    channel.Subscribe(On(a));
    channel.SetEditorDebugValue(42);
    channel.EditorDebugInvoke();
    EXPECT_EQ(a.got, std::vector<int32_t>{42});
    EXPECT_EQ(channel._editorInvokerLevel(), 2);
}

TEST(DataChannel, IncrementAndSetRaiseEveryTime) {
    IntDataSO data(5);
    Listener a;
    data.Subscribe(On(a));
    data.Increment(3);
    EXPECT_EQ(data.Value(), 8);
    data.Set(8);  // unchanged value: raised all the same
    EXPECT_EQ(a.got, (std::vector<int32_t>{8, 8}));
}

// A plain signed addition that overflows is undefined in C++. The rule here is wrapping: INT32_MAX
// plus 1 gives INT32_MIN, and adding -1 leads back to INT32_MAX.
TEST(DataChannel, IntIncrementWrapsAround) {
    IntDataSO data(INT32_MAX);
    data.Increment(1);
    EXPECT_EQ(data.Value(), INT32_MIN);
    data.Increment(-1);
    EXPECT_EQ(data.Value(), INT32_MAX);
}

TEST(DataChannel, BoolSwitchAndFloatIncrementGoThroughSet) {
    struct Sink {
        std::vector<bool> flags;
        std::vector<float> values;
        void OnFlag(bool b) { flags.push_back(b); }
        void OnValue(float f) { values.push_back(f); }
    } sink;
    BoolDataSO flag(false);
    FloatDataSO value(1.5f);
    flag.Subscribe<&Sink::OnFlag>(sink);
    value.Subscribe<&Sink::OnValue>(sink);
    flag.Switch();
    flag.Switch();
    value.Increment(0.25f);
    // Starting from false, two switches raise true and then false, so each raise carries the new
    // value and not the old one.
    EXPECT_EQ(sink.flags, (std::vector<bool>{true, false}));
    // 1.5, 0.25 and 1.75 are exact in binary, so comparing the floats for equality is sound here.
    EXPECT_EQ(sink.values, std::vector<float>{1.75f});
    EXPECT_FALSE(flag.Value());
}

TEST(DataChannel, LoadingResetsToTheInitialValueOnlyWhenAskedAndSilently) {
    IntDataSO resetting(3), keeping(3);
    resetting.SetInitializeOnLoad(true, 10);
    keeping.SetInitializeOnLoad(false, 10);
    // One listener serves both channels, so a raise from either load would show up in got.
    Listener a;
    resetting.Subscribe(On(a));
    keeping.Subscribe(On(a));
    resetting.OnLoaded();
    keeping.OnLoaded();
    EXPECT_EQ(resetting.Value(), 10);
    EXPECT_EQ(keeping.Value(), 3);
    EXPECT_TRUE(a.got.empty());
}

TEST(DataChannel, EditorOperationsRaiseTheValue) {
    IntDataSO data(6);
    Listener a;
    data.Subscribe(On(a));
    // Raises the current value, 6, without changing it.
    data.OnEditorChange();
    data.SetEditorDebugValue(9);
    // On a data channel the debug raise also stores the value, so Value() is 9 afterwards.
    data.EditorDebugInvoke();
    EXPECT_EQ(a.got, (std::vector<int32_t>{6, 9}));
    EXPECT_EQ(data.Value(), 9);
    EXPECT_EQ(data._editorInvokerLevel(), 4);
}

// An override of Invoke sees every Set, Increment and Switch.
class CountingIntData final : public TDataSubscribableSO<int32_t> {
public:
    int raises = 0;
    void Invoke(const int32_t& v) override {
        ++raises;
        // Subscribers are reached through the base version. Without this call the raises would be
        // counted but a.got would stay empty.
        TDataSubscribableSO::Invoke(v);
    }
};

TEST(DataChannel, AnInvokeOverrideSeesEverySet) {
    CountingIntData data;
    Listener a;
    data.Subscribe(On(a));
    data.Set(1);
    data.Set(1);
    data.OnEditorChange();
    // Two sets of the same value and one editor change make three raises, all of them through the
    // virtual Invoke.
    EXPECT_EQ(data.raises, 3);
    EXPECT_EQ(a.got, (std::vector<int32_t>{1, 1, 1}));
}

}  // namespace
