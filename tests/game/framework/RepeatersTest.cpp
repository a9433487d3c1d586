/*
 * Checks that a repeater passes on what its channel raises to its own listeners, and does so only
 * while enabled. The channel counts the repeater as its subscriber, and test listeners attach to
 * the repeater, so SubscriberCount shows the link between those two alone. A typed suite runs the
 * common enable and disable cycle for each value-carrying pair; the plain tests cover the
 * argumentless event, a missing, replaced or destroyed channel, and two repeaters on one channel.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/framework/Repeaters.h"

namespace {

using namespace Korvo::DataSystem;

constexpr float kFrame = 1.0f / 60;

// One row per concrete repeater: its channel and a value to raise.
template <class R, class C, class T>
struct Row {
    using RepeaterT = R;
    using ChannelT = C;
    using ValueT = T;
};

template <class RowT>
class TypedRepeater : public ::testing::Test {
protected:
    using R = typename RowT::RepeaterT;
    using C = typename RowT::ChannelT;
    using T = typename RowT::ValueT;

    static T Sample() {
        if constexpr (std::is_same_v<T, bool>)
            return true;
        else if constexpr (std::is_same_v<T, std::string>)
            return "text";
        else if constexpr (std::is_same_v<T, eng::Vec3>)
            return eng::Vec3{1, 2, 3};
        else
            return T(7);
    }
    // Channels derived from TDataSubscribableSO are raised by storing a value with Set, the others
    // by Invoke. The choice is made at compile time, so a channel needs only the one method that
    // applies to it.
    static void Raise(C& channel, const T& v) {
        if constexpr (std::is_base_of_v<TDataSubscribableSO<T>, C>)
            channel.Set(v);
        else
            channel.Invoke(v);
    }

    eng::World world;
    // Members are destroyed in reverse order, so the channel goes before the world and the
    // repeater in it; the repeater's teardown must cope with a channel that no longer exists.
    C channel;
};

using Rows = ::testing::Types<
    Row<BoolEventRepeater, BoolEventSO, bool>, Row<IntEventRepeater, IntEventSO, int32_t>,
    Row<FloatEventRepeater, FloatEventSO, float>, Row<StringEventRepeater, StringEventSO, std::string>,
    Row<Vector3EventRepeater, Vector3EventSO, eng::Vec3>, Row<BoolDataRepeater, BoolDataSO, bool>,
    Row<IntDataRepeater, IntDataSO, int32_t>, Row<FloatDataRepeater, FloatDataSO, float>>;
TYPED_TEST_SUITE(TypedRepeater, Rows);

TYPED_TEST(TypedRepeater, ForwardsExactlyWhileEnabled) {
    using V = typename TestFixture::T;
    // The fixture depends on a template parameter, so its members need this-> and the AddComponent
    // call needs the template keyword to parse.
    auto& r =
        this->world.CreateObject("Repeater").template AddComponent<typename TestFixture::R>(&this->channel);
    std::vector<V> got;
    r.OnEventRaisedCallbacks().AddListener([&](const V& v) { got.push_back(v); });
    // Adding the component subscribes it at once, with no world step in between.
    EXPECT_EQ(this->channel.SubscriberCount(), 1u);

    const V v = TestFixture::Sample();
    TestFixture::Raise(this->channel, v);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0] == v);

    r.SetEnabled(false);
    EXPECT_EQ(this->channel.SubscriberCount(), 0u);
    TestFixture::Raise(this->channel, v);
    EXPECT_EQ(got.size(), 1u);

    // Enabling again must not replay a value raised while disabled, and raising an equal value
    // must still notify. The list therefore goes from 1 entry to 2: a replay would make it 3, and
    // a data channel that ignored an unchanged value would leave it at 1.
    r.SetEnabled(true);
    TestFixture::Raise(this->channel, v);
    EXPECT_EQ(got.size(), 2u);
    EXPECT_EQ(this->channel.SubscriberCount(), 1u);
}

TEST(Repeater, EventRepeaterForwardsTheArgumentlessEvent) {
    eng::World world;
    EventSO channel;
    auto& r = world.CreateObject("Repeater").AddComponent<EventRepeater>(&channel);
    int calls = 0;
    r.OnEventRaisedCallbacks().AddListener([&] { ++calls; });
    channel.Invoke();
    r.Owner().SetActive(false);  // deactivating the object disables it too
    channel.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(channel.SubscriberCount(), 0u);
}

TEST(Repeater, WithoutAChannelEnablingAndDisablingDoNothing) {
    eng::World world;
    // No channel is passed here, so both switches below run with nothing to subscribe to or leave.
    auto& r = world.CreateObject("Repeater").AddComponent<IntEventRepeater>();
    int calls = 0;
    r.OnEventRaisedCallbacks().AddListener([&](int32_t) { ++calls; });
    r.SetEnabled(false);
    r.SetEnabled(true);
    world.Step(kFrame);
    EXPECT_EQ(calls, 0);
}

TEST(Repeater, UnsubscribesWhenDestroyed) {
    eng::World world;
    IntEventSO channel;
    auto& r = world.CreateObject("Repeater").AddComponent<IntEventRepeater>(&channel);
    eng::Destroy(r.Owner());
    // Destruction takes effect during the step, after which r refers to a dead component and must
    // not be used.
    world.Step(kFrame);
    EXPECT_EQ(channel.SubscriberCount(), 0u);
    // A subscription left behind would make this call reach the destroyed repeater.
    channel.Invoke(1);
}

TEST(Repeater, OutlivingItsChannelIsSafe) {
    eng::World world;
    // Held on the heap so that the channel can end while the repeater is still enabled and
    // subscribed.
    auto channel = std::make_unique<IntEventSO>();
    auto& r = world.CreateObject("Repeater").AddComponent<IntEventRepeater>(channel.get());
    std::vector<int32_t> got;
    r.OnEventRaisedCallbacks().AddListener([&](int32_t v) { got.push_back(v); });
    channel.reset();
    // Disabling would normally unsubscribe, but the channel is already gone, so neither this call
    // nor the next enable may touch it.
    r.SetEnabled(false);
    r.SetEnabled(true);
    world.Step(kFrame);
    // It goes on with a channel set later, subscribed once, and hears only that one.
    IntEventSO next;
    r.SetChannel(&next);
    EXPECT_EQ(next.SubscriberCount(), 1u);
    next.Invoke(5);
    EXPECT_EQ(got, std::vector<int32_t>{5});
}

TEST(Repeater, ReplacingTheChannelWhileEnabledMovesTheSubscription) {
    eng::World world;
    IntEventSO a, b;
    auto& r = world.CreateObject("Repeater").AddComponent<IntEventRepeater>(&a);
    std::vector<int32_t> got;
    r.OnEventRaisedCallbacks().AddListener([&](int32_t v) { got.push_back(v); });
    r.SetChannel(&b);
    EXPECT_EQ(a.SubscriberCount(), 0u);
    EXPECT_EQ(b.SubscriberCount(), 1u);
    // Nobody listens to a any more, so 1 is lost and only the 2 raised on b arrives.
    a.Invoke(1);
    b.Invoke(2);
    EXPECT_EQ(got, std::vector<int32_t>{2});

    // Disabled: the field changes, and the next enable subscribes to it.
    r.SetEnabled(false);
    r.SetChannel(&a);
    EXPECT_EQ(b.SubscriberCount(), 0u);
    EXPECT_EQ(a.SubscriberCount(), 0u);
    r.SetEnabled(true);
    EXPECT_EQ(a.SubscriberCount(), 1u);
}

TEST(Repeater, TwoRepeatersOnOneChannelAreDistinctSubscribers) {
    eng::World world;
    IntEventSO channel;
    auto& r1 = world.CreateObject("R1").AddComponent<IntEventRepeater>(&channel);
    auto& r2 = world.CreateObject("R2").AddComponent<IntEventRepeater>(&channel);
    // Both repeaters have the same type and channel, so removal has to go by the individual
    // subscriber; a match on type alone could silence r2 as well.
    int c1 = 0, c2 = 0;
    r1.OnEventRaisedCallbacks().AddListener([&](int32_t) { ++c1; });
    r2.OnEventRaisedCallbacks().AddListener([&](int32_t) { ++c2; });
    r1.SetEnabled(false);  // removes r1's subscription, not r2's
    channel.Invoke(5);
    EXPECT_EQ(c1, 0);
    EXPECT_EQ(c2, 1);
}

}  // namespace
