#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/World.h"

namespace eng {
namespace {

struct Keeper : Component {};

// "a" and 1 make "a1" (appended: GCC 12 warns falsely of a prefix added to a temporary).
std::string Note(const char* who, int value) {
    std::string s = who;
    s += std::to_string(value);
    return s;
}

TEST(Signal, RaisesInOrderAndRefusesAnEmptyHandler) {
    Signal<int> s;
    std::vector<std::string> got;
    const SignalId a = s.Subscribe([&](int v) { got.push_back(Note("a", v)); });
    const SignalId b = s.Subscribe([&](int v) { got.push_back(Note("b", v)); });
    EXPECT_NE(a, b);
    EXPECT_EQ(s.Subscribe(nullptr), kNoSignalId);
    EXPECT_EQ(s.SubscriberCount(), 2u);
    s.Raise(1);
    EXPECT_TRUE(s.Unsubscribe(a));
    EXPECT_FALSE(s.Unsubscribe(a));
    EXPECT_FALSE(s.Unsubscribe(kNoSignalId));
    s.Raise(2);
    EXPECT_EQ(got, (std::vector<std::string>{"a1", "b1", "b2"}));
    // Ids are unique across signals, so one id never takes out another signal's handler.
    Signal<int> other;
    EXPECT_FALSE(other.Unsubscribe(b));
    EXPECT_NE(other.Subscribe([](int) {}), b);
}

// What handlers do to the list while it is being raised, nested raises included.
TEST(Signal, ChangesDuringARaiseTakeEffectAsPromised) {
    Signal<int> s;
    std::vector<std::string> got;
    SignalId self = kNoSignalId, later = kNoSignalId;
    self = s.Subscribe([&](int v) {
        got.push_back(Note("self", v));
        s.Unsubscribe(self);   // goes, but finishes this call
        s.Unsubscribe(later);  // skipped in this raise already
        s.Subscribe([&](int w) { got.push_back(Note("new", w)); });
        if (v == 1) s.Raise(9);  // a nested raise sees the same changes
        got.push_back("self-done");
    });
    later = s.Subscribe([&](int v) { got.push_back(Note("later", v)); });
    s.Raise(1);
    EXPECT_EQ(got, (std::vector<std::string>{"self1", "self-done"}));
    EXPECT_EQ(s.SubscriberCount(), 1u) << "the one added, waiting";
    got.clear();
    s.Raise(2);
    EXPECT_EQ(got, (std::vector<std::string>{"new2"}));

    // Everything goes at once, also from inside a raise; what was added then goes too.
    s.Subscribe([&](int) {
        s.UnsubscribeAll();
        s.Subscribe([&](int) { got.push_back("never"); });
        s.UnsubscribeAll();
    });
    got.clear();
    s.Raise(3);
    EXPECT_EQ(got, (std::vector<std::string>{"new3"}));
    EXPECT_TRUE(s.Empty());
    s.Raise(4);
    EXPECT_EQ(got, (std::vector<std::string>{"new3"}));
}

TEST(Signal, AHandlerWhoseOwnerIsDestroyedIsSkippedAndNotCounted) {
    World world;
    Keeper& owner = world.CreateObject("owner").AddComponent<Keeper>();
    Signal<> s;
    int owned = 0, free = 0;
    s.Subscribe([&] { ++owned; }, &owner);
    s.Subscribe([&] { ++free; });
    s.Raise();
    Destroy(owner.Owner());
    world.Step(1.0f / 60);
    EXPECT_EQ(s.SubscriberCount(), 1u);
    s.Raise();
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(free, 2);
}

}  // namespace
}  // namespace eng
