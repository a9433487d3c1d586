/*
 * Drives a World by hand, one Step per frame, and checks when component hooks run, when destroyed
 * things go away and how transforms follow their parents. Probes append a line per hook to the
 * shared HookLog, which tests clear just before the stretch they want to compare. Creating,
 * enabling and disabling act at once, while starts and updates come with a Step and destroyed
 * objects leave at its end. The last tests cover sibling order, log capture per thread and the
 * seeded random numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <utility>

#include "Probe.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace eng {
namespace {

using test::HookLog;
using test::Probe;
constexpr float kDt = 1.0f / 60;

struct LifetimeTest : ::testing::Test {
    // The log is shared by all tests, so each one begins by dropping what earlier ones wrote.
    LifetimeTest() { HookLog().clear(); }
    World world;
};

TEST_F(LifetimeTest, HooksRunInContractOrder) {
    SceneObject& obj = world.CreateObject("a");
    obj.AddComponent<Probe>("a");
    // Both hooks run inside AddComponent, before any step. The start waits for the first Step and
    // comes right before the first update.
    EXPECT_EQ(HookLog(), (std::vector<std::string>{"a:created", "a:enabled"}));
    HookLog().clear();
    world.Step(kDt);
    world.Step(kDt);
    EXPECT_EQ(HookLog(), (std::vector<std::string>{"a:started", "a:update", "a:update"}));
    HookLog().clear();
    // The step taken while inactive adds no line, and the second enabling brings no second start.
    // After Destroy, the step ends with disabled and then destroyed, without another update.
    obj.SetActive(false);
    world.Step(kDt);
    obj.SetActive(true);
    world.SendApplicationPause(true);
    Destroy(obj);
    world.Step(kDt);
    EXPECT_EQ(HookLog(),
              (std::vector<std::string>{"a:disabled", "a:enabled", "a:paused", "a:disabled", "a:destroyed"}));
}

TEST_F(LifetimeTest, DestroyedObjectReadsAsNullOnlyAfterTheFramesUpdates) {
    struct Killer : Component {
        Ref<SceneObject> victim;
        bool sawVictimAfterDestroy = false;
        void OnUpdate() override {
            if (!victim) return;
            Destroy(*victim);
            // Read straight after the Destroy call: the reference still holds, because the object
            // leaves only once the frame's updates are done.
            sawVictimAfterDestroy = bool(victim);
        }
    };
    struct Watcher : Component {
        Ref<SceneObject> victim;
        bool sawVictim = false;
        void OnUpdate() override { sawVictim = bool(victim); }
    };
    SceneObject& victim = world.CreateObject("victim");
    auto& killer = world.CreateObject("k").AddComponent<Killer>();
    // Created after the killer, so it updates after it and looks at the victim when Destroy has
    // already been called in that frame.
    auto& watcher = world.CreateObject("w").AddComponent<Watcher>();
    killer.victim = watcher.victim = Ref<SceneObject>(victim);
    Ref<SceneObject> ref(victim);
    world.Step(kDt);
    EXPECT_TRUE(killer.sawVictimAfterDestroy);
    EXPECT_TRUE(watcher.sawVictim) << "a later component of the same frame still sees it";
    EXPECT_TRUE(ref == nullptr);
}

TEST_F(LifetimeTest, DestroyTakesChildrenAndTheirHooks) {
    SceneObject& parent = world.CreateObject("parent");
    SceneObject& child = world.CreateObject("child", &parent.GetTransform());
    SceneObject& grandchild = world.CreateObject("grandchild", &child.GetTransform());
    grandchild.AddComponent<Probe>("g");
    Ref<SceneObject> c(child), g(grandchild);
    // Only the parent is named, yet the whole tree goes: the grandchild's destroyed hook runs and
    // the object count falls to zero.
    world.Destroy(parent);
    world.Destroy(child);  // destroying a descendant too must not double free
    world.Step(kDt);
    EXPECT_TRUE(c == nullptr);
    EXPECT_TRUE(g == nullptr);
    EXPECT_EQ(HookLog().back(), "g:destroyed");
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(LifetimeTest, DestroyAfterSecondsUsesScaledTime) {
    SceneObject& obj = world.CreateObject("timed");
    Ref<SceneObject> ref(obj);
    world.Destroy(obj, 0.5f);
    world.Clock().timeScale = 0;
    // A hundred steps are over three seconds of real time, but at time scale 0 none of it counts
    // towards the delay.
    for (int i = 0; i < 100; ++i) world.Step(1.0f / 30);
    EXPECT_TRUE(ref);
    world.Clock().timeScale = 1;
    // The delay of 0.5 s is 15 steps of 1/30 s. This loop runs 14 of them, about 0.47 s, so the
    // object is still there, and the next step takes it.
    for (int i = 1; i < 15; ++i) world.Step(1.0f / 30);
    EXPECT_TRUE(ref);
    world.Step(1.0f / 30);
    EXPECT_FALSE(ref);
}

TEST_F(LifetimeTest, ComponentDestroyLeavesItsObject) {
    SceneObject& obj = world.CreateObject("o");
    auto& p = obj.AddComponent<Probe>("p");
    Ref<Probe> ref(p);
    // Given a component instead of an object, Destroy removes just that component; the object
    // stays and is still counted.
    world.Destroy(p);
    world.Step(kDt);
    EXPECT_FALSE(ref);
    EXPECT_EQ(obj.GetComponent<Probe>(), nullptr);
    EXPECT_EQ(world.ObjectCount(), 1u);
}

TEST_F(LifetimeTest, ComponentsAddedDuringUpdateStartNextFrame) {
    struct Spawner : Component {
        Ref<Probe> spawned;
        void OnUpdate() override {
            // Adds the probe in the middle of the update pass, and only the first time. The probe
            // must not join the pass that is running, so its update count is 0 after this frame
            // and 1 after the next.
            if (!spawned) spawned = Ref<Probe>(Owner().AddComponent<Probe>("late"));
        }
    };
    auto& s = world.CreateObject("s").AddComponent<Spawner>();
    world.Step(kDt);
    ASSERT_TRUE(s.spawned);
    EXPECT_EQ(s.spawned->updates, 0);
    world.Step(kDt);
    EXPECT_EQ(s.spawned->updates, 1);
}

TEST_F(LifetimeTest, InactiveComponentStartsWhenFirstActive) {
    SceneObject& obj = world.CreateObject("o");
    obj.SetActive(false);
    auto& p = obj.AddComponent<Probe>("p");
    world.Step(kDt);
    // On an inactive object a component is created but neither enabled nor started, however many
    // steps pass.
    EXPECT_EQ(HookLog(), (std::vector<std::string>{"p:created"}));
    obj.SetActive(true);
    world.Step(kDt);
    EXPECT_EQ(p.updates, 1);
    // Switching off the component alone stops its updates although its object stays active, so the
    // count remains 1.
    p.SetEnabled(false);
    world.Step(kDt);
    EXPECT_EQ(p.updates, 1);
}

TEST_F(LifetimeTest, WaitingComponentsStartOnTheNextPassAfterTheyBecomeActive) {
    // Each case makes a probe wait for its start through quiet frames (nothing else added or
    // gone), then makes it active: it starts at the next pass, once, and updates from then on.
    struct Case {
        const char* name;
        std::function<Probe&(World&)> wait;  // makes the probe, not yet active
        std::function<void(Probe&)> wake;
    };
    // Runs a given function once, from inside the update pass. The function is taken out before it
    // is called, so later frames find nothing to run.
    struct Waker : Component {
        std::function<void()> then;
        void OnUpdate() override {
            if (then) std::exchange(then, nullptr)();
        }
    };
    const Case cases[] = {
        {"made on an inactive object",
         [](World& w) -> Probe& {
             SceneObject& o = w.CreateObject("o");
             o.SetActive(false);
             return o.AddComponent<Probe>("p");
         },
         [](Probe& p) { p.Owner().SetActive(true); }},
        {"hidden before its first start",
         [](World& w) -> Probe& {
             auto& p = w.CreateObject("o").AddComponent<Probe>("p");
             p.Owner().SetActive(false);
             return p;
         },
         [](Probe& p) { p.Owner().SetActive(true); }},
        {"disabled before its first start",
         [](World& w) -> Probe& {
             auto& p = w.CreateObject("o").AddComponent<Probe>("p");
             p.SetEnabled(false);
             return p;
         },
         [](Probe& p) { p.SetEnabled(true); }},
        {"under a parent hidden before its first start",
         [](World& w) -> Probe& {
             SceneObject& parent = w.CreateObject("parent");
             auto& p = w.CreateObject("o", &parent.GetTransform()).AddComponent<Probe>("p");
             parent.SetActive(false);
             // The probe's own object was never switched off; waking its parent is enough to make
             // it active.
             return p;
         },
         [](Probe& p) { p.GetTransform().Parent()->Owner().SetActive(true); }},
        {"moved out from under a hidden parent",
         [](World& w) -> Probe& {
             SceneObject& parent = w.CreateObject("parent");
             auto& p = w.CreateObject("o", &parent.GetTransform()).AddComponent<Probe>("p");
             parent.SetActive(false);
             // As a root it no longer depends on the hidden parent, which stays hidden, so the
             // move alone must wake the probe.
             return p;
         },
         [](Probe& p) { p.GetTransform().SetParent(nullptr); }},
        {"shown by another component's update",
         [](World& w) -> Probe& {
             auto& p = w.CreateObject("o").AddComponent<Probe>("p");
             p.Owner().SetActive(false);
             return p;
         },
         [](Probe& p) {
             auto& waker = p.GetWorld().CreateObject("waker").AddComponent<Waker>();
             p.GetWorld().Step(kDt);  // the waker starts; nothing else changes after it
             // Set after the waker's own first step, so the probe becomes active in the middle of
             // the next pass and not between two passes.
             waker.then = [&p] { p.Owner().SetActive(true); };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        // A second waiting probe, made before the one under test and destroyed while both wait.
        Probe& gone = w.CreateObject("gone").AddComponent<Probe>("gone");
        gone.Owner().SetActive(false);
        Probe& p = c.wait(w);
        w.Step(kDt);
        Destroy(gone.Owner());  // a waiting one that goes leaves the others waiting
        for (int i = 0; i < 3; ++i) w.Step(kDt);
        // Also wipes any start that came too early. Such a start would leave the count below at 0
        // instead of 1.
        HookLog().clear();
        c.wake(p);
        // Recognised by the word "update" in the case's name, which just the last case has. A
        // renamed or added case must keep to that, or it takes the wrong number of steps.
        const bool duringPass = std::string(c.name).find("update") != std::string::npos;
        w.Step(kDt);
        if (duringPass) {
            EXPECT_EQ(p.updates, 0) << "made active during the pass: it waits for the next one";
            w.Step(kDt);
        }
        w.Step(kDt);
        EXPECT_EQ(std::count(HookLog().begin(), HookLog().end(), "p:started"), 1);
        // Two updates in every case: the step that starts the probe also updates it, and one more
        // follows. The case woken during a pass spends an extra step first, which gives no update.
        EXPECT_EQ(p.updates, 2);
    }
}

TEST_F(LifetimeTest, ParentDeactivationDisablesChildren) {
    SceneObject& parent = world.CreateObject("parent");
    SceneObject& child = world.CreateObject("child", &parent.GetTransform());
    child.AddComponent<Probe>("c");
    HookLog().clear();
    // The child's own flag stays on while it counts as inactive through its parent. Its component
    // hears of both changes at once, with no step between them.
    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());
    parent.SetActive(true);
    EXPECT_EQ(HookLog(), (std::vector<std::string>{"c:disabled", "c:enabled"}));
}

TEST_F(LifetimeTest, TemplateRunsHooksAfterTheTreeIsBuilt) {
    struct NeedsSibling : Component {
        bool sawProbe = false;
        int configured = 0;
        // The builder adds the probe after this component. It can be found here only if the hooks
        // are held back until the builder has returned.
        void OnCreated() override { sawProbe = Owner().GetComponentInChildren<Probe>() != nullptr; }
    };
    ObjectTemplate tmpl{"thing", [](SceneObject& root) {
                            root.AddComponent<NeedsSibling>().configured = 7;
                            auto& child = root.GetWorld().CreateObject("child", &root.GetTransform());
                            child.AddComponent<Probe>("child");
                        }};
    SceneObject& parent = world.CreateObject("parent");
    parent.GetTransform().SetPosition({1, 2, 0});
    // With only a parent given, the new object sits at the parent's origin, hence the world
    // position (1, 2, 0).
    SceneObject& inst = world.Instantiate(tmpl, &parent.GetTransform());
    auto* n = inst.GetComponent<NeedsSibling>();
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->sawProbe);
    EXPECT_EQ(n->configured, 7);
    EXPECT_EQ(HookLog(), (std::vector<std::string>{"child:created", "child:enabled"}));
    EXPECT_EQ(inst.GetTransform().Position(), (Vec3{1, 2, 0}));
    // This form takes a world position and rotation, and no parent.
    SceneObject& placed = world.Instantiate(tmpl, {3, 4, 5}, Quat::Euler(0, 0, 90));
    EXPECT_EQ(placed.GetTransform().Position(), (Vec3{3, 4, 5}));
    EXPECT_NEAR(placed.GetTransform().EulerAngles().z, 90.0f, 1e-3f);
}

TEST_F(LifetimeTest, UpdatesRunInCreationOrder) {
    // Components without an update of their own drop out of the update pass; the others keep
    // their order through destructions and later additions.
    // Updates inherited from a class between, or hidden from outside, still count.
    struct Still : Component {};
    // Has no update in its own body; the one from Probe must still be found, or "3" would be
    // missing from the pass.
    struct Inherited : Probe {
        using Probe::Probe;
    };
    // Declared as a class, so its override is private. It must be called all the same.
    class Hidden : public Component {
        void OnUpdate() override { HookLog().push_back("hidden:update"); }
    };
    std::vector<SceneObject*> objects;
    for (const char* n : {"1", "2", "3", "4"}) {
        SceneObject& o = world.CreateObject(n);
        o.AddComponent<Still>();
        if (n[0] == '3')
            o.AddComponent<Inherited>(n);
        else
            o.AddComponent<Probe>(n);
        objects.push_back(&o);
    }
    // Added last but to the first object, so its place after "4" shows that the order follows the
    // components' creation and not their objects.
    objects[0]->AddComponent<Hidden>();
    world.Step(kDt);
    HookLog().clear();
    world.Step(kDt);
    EXPECT_EQ(HookLog(),
              (std::vector<std::string>{"1:update", "2:update", "3:update", "4:update", "hidden:update"}));
    Destroy(*objects[1]);
    // Lets "2" leave before "5" is made. The newcomer must still go to the end and not into the
    // gap.
    world.Step(kDt);
    world.CreateObject("5").AddComponent<Probe>("5");
    world.Step(kDt);
    HookLog().clear();
    world.Step(kDt);
    EXPECT_EQ(HookLog(),
              (std::vector<std::string>{"1:update", "3:update", "4:update", "hidden:update", "5:update"}));
}

TEST_F(LifetimeTest, AHandedOverUpdateLeavesThePassAndComesBackInItsPlace) {
    // "b" is handed to "runner", which calls it in its own update; given back during a pass,
    // it is not updated twice in that frame and returns between "a" and "c" from the next.
    struct Runner : Component {
        Ref<Probe> target;
        std::function<void()> then;
        void OnUpdate() override {
            HookLog().push_back("runner:update");
            // Calls the update directly, so the target runs at the runner's place in the pass,
            // ahead of "a".
            if (Probe* t = target.Get()) t->OnUpdate();
            // Comes after the target's update, so whatever is given back here has already had its
            // update in this frame.
            if (then) std::exchange(then, nullptr)();
        }
    };
    auto& runner = world.CreateObject("runner").AddComponent<Runner>();
    auto& a = world.CreateObject("a").AddComponent<Probe>("a");
    auto& b = world.CreateObject("b").AddComponent<Probe>("b");
    world.CreateObject("c").AddComponent<Probe>("c");
    world.Step(kDt);
    // From here the pass leaves "b" out, and it is updated only through the runner. Without a
    // target there, it would not be updated at all.
    world.HandOverUpdates(b);
    runner.target = &b;
    HookLog().clear();
    world.Step(kDt);
    EXPECT_EQ(HookLog(), (std::vector<std::string>{"runner:update", "b:update", "a:update", "c:update"}));
    runner.then = [&] {
        // Clears the target along with the return. Otherwise the runner would go on calling "b"
        // and it would be updated twice a frame.
        runner.target = nullptr;
        world.ResumeUpdates(b);
        world.ResumeUpdates(b);  // asked twice, back once
    };
    HookLog().clear();
    // The return happens within this step. "b" has run through the runner and must not run again,
    // so its place between "a" and "c" is seen only in the following step.
    world.Step(kDt);
    EXPECT_EQ(HookLog(), (std::vector<std::string>{"runner:update", "b:update", "a:update", "c:update"}));
    HookLog().clear();
    world.Step(kDt);
    EXPECT_EQ(HookLog(), (std::vector<std::string>{"runner:update", "a:update", "b:update", "c:update"}));
    // Handed over and back within a frame, it stays in the pass; one destroyed before it would
    // come back does not.
    world.HandOverUpdates(a);
    world.ResumeUpdates(a);
    world.HandOverUpdates(b);
    world.ResumeUpdates(b);
    // The last call counts: "b" ends up handed over, and as the runner has no target any more it
    // gets no update.
    world.HandOverUpdates(b);
    world.Step(kDt);
    HookLog().clear();
    world.Step(kDt);
    EXPECT_EQ(HookLog(), (std::vector<std::string>{"runner:update", "a:update", "c:update"}));
    // Asks for the return and destroys the owner before the next pass, so the pending return must
    // be dropped together with the component.
    world.ResumeUpdates(b);
    Destroy(b.Owner());
    world.Step(kDt);
    HookLog().clear();
    world.Step(kDt);
    EXPECT_EQ(HookLog(), (std::vector<std::string>{"runner:update", "a:update", "c:update"}));
}

TEST_F(LifetimeTest, SurvivorsStayWhenTheSceneUnloads) {
    SceneObject& stays = world.CreateObject("stays");
    // Moves the object out of scene 0 into the survivors' scene, where unloading scene 0 does not
    // reach it.
    stays.SurviveSceneLoads();
    SceneObject& goes = world.CreateObject("goes");
    goes.AddComponent<Probe>("goes");
    Ref<SceneObject> s(stays), g(goes);
    // Unloading acts at once: the reference is null and the destroyed hook has run without a step.
    world.UnloadScene(0);
    EXPECT_TRUE(s);
    EXPECT_FALSE(g);
    EXPECT_EQ(HookLog().back(), "goes:destroyed");
    EXPECT_EQ(world.Roots(kSurvivorScene).size(), 1u);
    // New roots reuse freed slots but are listed in creation order.
    SceneObject& first = world.CreateObject("first");
    SceneObject& second = world.CreateObject("second");
    EXPECT_EQ(world.Roots(0), (std::vector<SceneObject*>{&first, &second}));
}

TEST(Transform, WorldAndLocalValuesFollowTheParent) {
    World world;
    SceneObject& parent = world.CreateObject("p");
    parent.GetTransform().SetPosition({10, 0, 0});
    parent.GetTransform().SetRotation(Quat::Euler(0, 0, 90));
    parent.GetTransform().SetLocalScale({2, 2, 2});
    SceneObject& child = world.CreateObject("c", &parent.GetTransform());
    child.GetTransform().SetLocalPosition({1, 0, 0});
    // Scale first, then turn, then move: local (1, 0, 0) becomes (2, 0, 0), a quarter turn about z
    // makes it (0, 2, 0), and the parent's position gives (10, 2, 0).
    Vec3 p = child.GetTransform().Position();
    EXPECT_NEAR(p.x, 10, 1e-5f);
    EXPECT_NEAR(p.y, 2, 1e-5f);
    // With true the world values are kept, so the former world y of 2 and scale of 2 become the
    // local ones.
    child.GetTransform().SetParent(nullptr, true);
    EXPECT_NEAR(child.GetTransform().LocalPosition().y, 2, 1e-5f);
    EXPECT_NEAR(child.GetTransform().LocalScale().x, 2, 1e-5f);
    EXPECT_EQ(parent.GetTransform().ChildCount(), 0);
}

TEST(Transform, PositionsThroughAGrandparentThatMayTurnOrScale) {
    struct Case {
        const char* name;
        Quat rotation;
        Vec3 scale;
        Vec3 local;  // the child's local position for world (10, 10, 0)
    };
    // Grandparent at (1, 2, 3), parent at its local (4, 0, 0): a world (5, 2, 3) origin when plain.
    const Case cases[] = {
        {"plain", Quat{}, Vec3::One(), {5, 8, -3}},
        {"turned", Quat::Euler(0, 0, 90), Vec3::One(), {4, -9, -3}},
        {"scaled", Quat{}, {2, 2, 2}, {0.5f, 4, -1.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        SceneObject& grand = world.CreateObject("g");
        grand.GetTransform().SetPosition({1, 2, 3});
        grand.GetTransform().SetRotation(c.rotation);
        grand.GetTransform().SetLocalScale(c.scale);
        SceneObject& parent = world.CreateObject("p", &grand.GetTransform());
        parent.GetTransform().SetLocalPosition({4, 0, 0});
        SceneObject& child = world.CreateObject("c", &parent.GetTransform());
        // Sets the world position, so the local one has to be found by undoing the parent and
        // grandparent in turn. Reading both back checks the two directions against each other.
        child.GetTransform().SetPosition({10, 10, 0});
        const Vec3 l = child.GetTransform().LocalPosition(), w = child.GetTransform().Position();
        EXPECT_NEAR(l.x, c.local.x, 1e-4f);
        EXPECT_NEAR(l.y, c.local.y, 1e-4f);
        EXPECT_NEAR(l.z, c.local.z, 1e-4f);
        EXPECT_NEAR(w.x, 10, 1e-4f);
        EXPECT_NEAR(w.y, 10, 1e-4f);
        EXPECT_NEAR(w.z, 0, 1e-4f);
    }
}

TEST(Transform, KeptParentPositionsFollowEveryChangeAbove) {
    // Each step changes something above the child after its position was read (and kept).
    World world;
    Transform& other = world.CreateObject("other").GetTransform();
    other.SetPosition({100, 0, 0});
    Transform& grand = world.CreateObject("g").GetTransform();
    Transform& parent = world.CreateObject("p", &grand).GetTransform();
    Transform& child = world.CreateObject("c", &parent).GetTransform();
    parent.SetLocalPosition({1, 0, 0});
    child.SetLocalPosition({0, 1, 0});
    struct Step {
        const char* name;
        std::function<void()> change;
        Vec3 world;  // the child's world position afterwards
    };
    // The steps build on one another, so their order matters: each expected position includes
    // every change before it.
    const Step steps[] = {
        {"as built", [] {}, {1, 1, 0}},
        {"grandparent moved",
         [&] {
             grand.SetPosition({2, 0, 0});
         },
         {3, 1, 0}},
        {"grandparent moved locally",
         [&] {
             grand.SetLocalPosition({0, 2, 0});
         },
         {1, 3, 0}},
        {"grandparent turned",
         [&] {
             // The child lies (1, 1, 0) from the grandparent, which a quarter turn makes (-1, 1,
             // 0). From the grandparent's (0, 2, 0) that is (-1, 3, 0).
             grand.SetLocalEulerAngles({0, 0, 90});
         },
         {-1, 3, 0}},
        {"grandparent turned back", [&] { grand.SetRotation(Quat{}); }, {1, 3, 0}},
        {"parent scaled",
         [&] {
             // Doubles the child's offset of (0, 1, 0) but not the parent's own position: (0, 2,
             // 0) + (1, 0, 0) + (0, 2, 0) = (1, 4, 0).
             parent.SetLocalScale({2, 2, 2});
         },
         {1, 4, 0}},
        {"parent unscaled", [&] { parent.SetLocalScale(Vec3::One()); }, {1, 3, 0}},
        {"parent moved to another root", [&] { parent.SetParent(&other, false); }, {101, 1, 0}},
        {"other root moved",
         [&] {
             other.SetLocalPosition({50, 0, 0});
         },
         {51, 1, 0}},
        {"parent made a root", [&] { parent.SetParent(nullptr, false); }, {1, 1, 0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Reading the position in each round is what leaves a kept answer behind, which the next
        // change must then make invalid.
        const Vec3 w = child.Position();
        EXPECT_NEAR(w.x, step.world.x, 1e-4f);
        EXPECT_NEAR(w.y, step.world.y, 1e-4f);
        EXPECT_NEAR(w.z, step.world.z, 1e-4f);
        // Placing it where it is keeps it there: the way back uses the same kept answer.
        child.SetPosition(w);
        EXPECT_NEAR(child.Position().x, step.world.x, 1e-4f);
    }
}

TEST(Transform, SiblingOrderCanBeChanged) {
    World world;
    Transform& root = world.CreateObject("root").GetTransform();
    Transform& a = world.CreateObject("a", &root).GetTransform();
    Transform& b = world.CreateObject("b", &root).GetTransform();
    Transform& c = world.CreateObject("c", &root).GetTransform();
    a.SetAsLastSibling();
    EXPECT_EQ(root.Children(), (std::vector<Transform*>{&b, &c, &a}));
    // The index is the place after the move: "a" goes from the end to position 1 and pushes "c"
    // back.
    a.SetSiblingIndex(1);
    EXPECT_EQ(root.Children(), (std::vector<Transform*>{&b, &a, &c}));
    c.SetAsFirstSibling();
    EXPECT_EQ(c.SiblingIndex(), 0);
}

TEST(Log, CaptureRecordsLevelsAndKeepsConsoleQuiet) {
    LogCapture cap;
    Log::Info("hello");
    Log::Warning("careful");
    Log::Error("broken thing");
    EXPECT_EQ(cap.Lines().size(), 3u);
    // Counts the lines of one level that contain the text; without a text, all lines of that level
    // count.
    EXPECT_EQ(cap.Count(LogLevel::Error, "broken"), 1);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(cap.Contains("hello"));
}

TEST(Log, AHoldKeepsItsThreadsLinesAndOnlyThose) {
    LogCapture cap;
    std::vector<LogLine> held;
    std::thread worker([&] {
        // Holds back the lines of the thread it is made on. Take hands them over, so none is left
        // to reach the capture when the hold ends.
        LogHold hold;
        Log::Warning("from the worker");
        held = hold.Take();
    });
    // The join comes before "held" is read, so the two threads never use it at the same time.
    worker.join();
    Log::Info("from the main thread");
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].level, LogLevel::Warning);
    EXPECT_EQ(held[0].message, "from the worker");
    ASSERT_EQ(cap.Lines().size(), 1u);
    EXPECT_EQ(cap.Lines()[0].message, "from the main thread");
}

TEST(Random, SameSeedSameNumbersAndRangesHold) {
    Random::Seed(42);
    std::vector<int> a;
    for (int i = 0; i < 50; ++i) a.push_back(Random::Range(0, 10));
    // Seeding again must restart the same sequence, so the second run is compared number by number
    // with the first.
    Random::Seed(42);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::Range(0, 10), a[size_t(i)]);
    for (int i = 0; i < 1000; ++i) {
        int v = Random::Range(-3, 3);
        EXPECT_GE(v, -3);
        // Whole numbers leave out the upper bound, so this range gives -3 to 2. For floats the
        // upper bound itself is allowed.
        EXPECT_LT(v, 3);
        float f = Random::Range(0.5f, 1.5f);
        EXPECT_GE(f, 0.5f);
        EXPECT_LE(f, 1.5f);
    }
    // An empty range gives its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
}

}  // namespace
}  // namespace eng
