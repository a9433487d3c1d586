/*
 * Checks the rule that the first manager created takes its class's slot and keeps it until it is
 * destroyed. Tests create managers in a world, then compare Instance() with the object they made
 * and count logged errors. The hooks in TestManager record what the slot looked like from inside
 * creation and destruction. Duplicates are reported but go on living, and the slot empties through
 * a destroyed owner, an unloaded scene or the end of the world.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/framework/Singleton.h"

namespace {

class TestManager : public korvo::Singleton<TestManager> {
public:
    int createdHooks = 0;
    bool registeredAtCreation = false;
    // Static because the manager no longer exists when a test reads the result. The count carries
    // over between tests, so a test that relies on it resets it first.
    static inline int destroyedHooks = 0;
    static inline bool instanceSeenWhileDestroying = false;

protected:
    void OnSingletonCreated() override {
        ++createdHooks;
        // Read inside the hook, this shows that registration comes before the hook and not after
        // it.
        registeredAtCreation = IsRegisteredInstance();
    }
    void OnSingletonDestroyed() override {
        ++destroyedHooks;
        instanceSeenWhileDestroying = Instance() == this;
    }
};

// Inherits the Singleton instantiation of TestManager, so it competes for that slot instead of
// having its own.
class CustomTestManager : public TestManager {};

class OtherManager : public korvo::Singleton<OtherManager> {};

constexpr float kFrame = 1.0f / 60;
constexpr const char* kSecondInstance = "Trying to instantiate a second instance of singleton class ";

class SingletonTest : public ::testing::Test {
protected:
    // Each test gets a new world, and the old one's destruction empties the slots, so no manager
    // carries over into the next test.
    eng::World world;
    eng::LogCapture log;

    template <class T>
    T& Make(const char* name) {
        return world.CreateObject(name).AddComponent<T>();
    }
};

TEST_F(SingletonTest, InstanceIsEmptyBeforeAnyManager) {
    EXPECT_EQ(TestManager::Instance(), nullptr);
    EXPECT_FALSE(TestManager::IsInitialized());
    EXPECT_EQ(OtherManager::Instance(), nullptr);
}

TEST_F(SingletonTest, FirstManagerRegistersAtCreation) {
    TestManager& m = Make<TestManager>("Manager");
    EXPECT_EQ(TestManager::Instance(), &m);
    EXPECT_TRUE(TestManager::IsInitialized());
    EXPECT_TRUE(m.registeredAtCreation);
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 0);
}

TEST_F(SingletonTest, SecondManagerIsReportedAndLeftAlone) {
    TestManager& first = Make<TestManager>("First");
    TestManager& second = Make<TestManager>("Second");

    EXPECT_EQ(log.Count(eng::LogLevel::Error), 1);
    EXPECT_EQ(log.Count(eng::LogLevel::Error, std::string(kSecondInstance) + "TestManager"), 1);
    EXPECT_EQ(TestManager::Instance(), &first);
    // Neither destroyed nor disabled, and its own start-up still ran.
    world.Step(kFrame);
    // The Ref tells whether the object still exists after the step, which the plain reference
    // cannot; the assertion stops the test before second is used if it does not.
    eng::Ref<TestManager> secondRef(second);
    ASSERT_TRUE(secondRef);
    EXPECT_TRUE(second.ActiveAndEnabled());
    EXPECT_EQ(second.createdHooks, 1);
    EXPECT_FALSE(second.registeredAtCreation);
}

// A manager may clear the slot only if it is the one registered there; otherwise removing the
// duplicate would make the first unreachable.
TEST_F(SingletonTest, DestroyingTheDuplicateKeepsTheFirst) {
    TestManager& first = Make<TestManager>("First");
    TestManager& second = Make<TestManager>("Second");
    eng::Destroy(second.Owner());
    world.Step(kFrame);
    EXPECT_EQ(TestManager::Instance(), &first);
    EXPECT_TRUE(TestManager::IsInitialized());
}

TEST_F(SingletonTest, DestroyingTheFirstEmptiesTheSlotAndTheDuplicateNeverTakesIt) {
    TestManager& first = Make<TestManager>("First");
    // Kept as a Ref because the test later has to show that the duplicate is still alive while the
    // slot is empty.
    eng::Ref<TestManager> second(Make<TestManager>("Second"));
    TestManager::destroyedHooks = 0;

    eng::Destroy(first.Owner());
    // Destruction waits for the end of the frame; until then the first still answers.
    EXPECT_EQ(TestManager::Instance(), &first);
    world.Step(kFrame);

    EXPECT_EQ(TestManager::destroyedHooks, 1);
    // The destruction hook runs before the slot is cleared, so code in the hook can still reach
    // the manager through Instance().
    EXPECT_TRUE(TestManager::instanceSeenWhileDestroying);
    EXPECT_EQ(TestManager::Instance(), nullptr);
    EXPECT_FALSE(TestManager::IsInitialized());
    ASSERT_TRUE(second);
    // One more frame gives the surviving duplicate a chance to register, which it must not take.
    world.Step(kFrame);
    EXPECT_EQ(TestManager::Instance(), nullptr);

    // A manager created afterwards registers afresh.
    TestManager& third = Make<TestManager>("Third");
    EXPECT_EQ(TestManager::Instance(), &third);
}

TEST_F(SingletonTest, DerivedManagerSharesItsBasesSlot) {
    CustomTestManager& custom = Make<CustomTestManager>("Custom");
    TestManager* viaBase = TestManager::Instance();
    ASSERT_EQ(viaBase, &custom);
    EXPECT_NE(dynamic_cast<CustomTestManager*>(viaBase), nullptr);

    // A duplicate is named by its own run-time class, not by the slot's.
    Make<CustomTestManager>("Custom2");
    Make<TestManager>("Plain");
    EXPECT_EQ(log.Count(eng::LogLevel::Error, std::string(kSecondInstance) + "CustomTestManager"), 1);
    // The text in front of the class name matters: "class CustomTestManager" does not contain
    // "class TestManager", so the two messages are counted apart.
    EXPECT_EQ(log.Count(eng::LogLevel::Error, std::string(kSecondInstance) + "TestManager"), 1);
    EXPECT_EQ(TestManager::Instance(), &custom);
}

TEST_F(SingletonTest, EachManagerKindHasItsOwnSlot) {
    TestManager& a = Make<TestManager>("A");
    OtherManager& b = Make<OtherManager>("B");
    EXPECT_EQ(TestManager::Instance(), &a);
    EXPECT_EQ(OtherManager::Instance(), &b);
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 0);
    // Emptying one class's slot must leave the other's as it was.
    eng::Destroy(b.Owner());
    world.Step(kFrame);
    EXPECT_EQ(TestManager::Instance(), &a);
    EXPECT_EQ(OtherManager::Instance(), nullptr);
}

TEST_F(SingletonTest, UnloadingTheSceneEmptiesTheSlotUntilTheNextScenesManager) {
    world.SetActiveScene(1);
    Make<TestManager>("LevelOneManager");
    ASSERT_TRUE(TestManager::IsInitialized());

    // Unloading takes effect at once: the slot is checked with no step in between, unlike after
    // eng::Destroy.
    world.UnloadScene(1);
    EXPECT_EQ(TestManager::Instance(), nullptr);
    EXPECT_FALSE(TestManager::IsInitialized());

    world.SetActiveScene(2);
    TestManager& next = Make<TestManager>("LevelTwoManager");
    EXPECT_EQ(TestManager::Instance(), &next);
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 0);
}

TEST(SingletonLifetime, SlotIsEmptyAfterItsWorldIsGone) {
    {
        eng::World world;
        world.CreateObject("Manager").AddComponent<TestManager>();
        ASSERT_TRUE(TestManager::IsInitialized());
    }
    EXPECT_EQ(TestManager::Instance(), nullptr);
}

}  // namespace
