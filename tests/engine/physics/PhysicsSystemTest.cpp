#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Body.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/SphereCollider.h"

namespace eng {
namespace {

constexpr float kFrame = 1.0f / 60;

// Records every contact its object hears of: the frame and the other object's name.
struct ContactProbe : Component {
    struct Entry {
        uint64_t frame;
        std::string other;
    };
    std::vector<Entry>* log = nullptr;
    std::function<void(Collider&)> onContact;
    std::vector<Entry> own;

    void OnTriggerContact(Collider& other) override {
        Entry e{Time::FrameCount(), other.Owner().Name()};
        own.push_back(e);
        if (log) log->push_back({e.frame, Owner().Name() + "<-" + e.other});
        if (onContact) onContact(other);
    }
    int Count() const { return int(own.size()); }
};

class PhysicsWorld : public ::testing::Test {
protected:
    World world;

    SceneObject& Sphere(const std::string& name, Vec3 pos, float radius, bool body) {
        SceneObject& o = world.CreateObject(name);
        o.GetTransform().SetPosition(pos);
        o.AddComponent<SphereCollider>(radius);
        if (body) o.AddComponent<Body>();
        o.AddComponent<ContactProbe>();
        return o;
    }
    SceneObject& Box(const std::string& name, Vec3 pos, Vec3 size, bool body = false) {
        SceneObject& o = world.CreateObject(name);
        o.GetTransform().SetPosition(pos);
        o.AddComponent<BoxCollider>(size);
        if (body) o.AddComponent<Body>();
        o.AddComponent<ContactProbe>();
        return o;
    }
    static ContactProbe& Probe(SceneObject& o) { return *o.GetComponent<ContactProbe>(); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kFrame);
    }
};

TEST_F(PhysicsWorld, ShotReportsOnEnteringABoxAndAgainOnlyAfterLeaving) {
    SceneObject& wall = Box("Wall", {0, 0, 0}, {2, 10, 10});
    SceneObject& shot = Sphere("Shot", {-3, 0, 0}, 0.25f, true);
    Transform& t = shot.GetTransform();
    Step();
    EXPECT_EQ(Probe(shot).Count(), 0);

    // Through the wall in small steps: one report on the way in, none while inside or leaving.
    for (float x = -3; x <= 3; x += 0.2f) {
        t.SetPosition({x, 0, 0});
        Step();
    }
    ASSERT_EQ(Probe(shot).Count(), 1);
    EXPECT_EQ(Probe(shot).own[0].other, "Wall");
    ASSERT_EQ(Probe(wall).Count(), 1);
    EXPECT_EQ(Probe(wall).own[0].other, "Shot");

    // Back in from the far side: a new contact.
    t.SetPosition({0.5f, 0, 0});
    Step();
    EXPECT_EQ(Probe(shot).Count(), 2);
    EXPECT_EQ(Probe(wall).Count(), 2);
}

TEST_F(PhysicsWorld, ShotThatLeavesAndReentersBetweenPassesReportsTwice) {
    Box("Wall", {0, 0, 0}, {2, 10, 10});
    SceneObject& shot = Sphere("Shot", {-3, 0, 0}, 0.25f, true);
    Transform& t = shot.GetTransform();
    Step();
    t.SetPosition({0, 0, 0});
    Step();
    t.SetPosition({-3, 0, 0});  // out at the end of this pass ...
    Step();
    t.SetPosition({-0.5f, 0, 0});  // ... and in again
    Step();
    EXPECT_EQ(Probe(shot).Count(), 2);
}

TEST_F(PhysicsWorld, FastShotDoesNotTunnelAndMeetsContactsInPathOrder) {
    std::vector<ContactProbe::Entry> log;
    // Registered far side first, so that path order differs from creation order.
    SceneObject& far = Sphere("Far", {8, 0, 0}, 0.25f, true);
    Box("ThinWall", {4, 0, 0}, {0.05f, 10, 10});
    Sphere("Near", {1, 0.3f, 0}, 0.25f, true);
    SceneObject& shot = Sphere("Shot", {-10, 0, 0}, 0.1f, true);
    for (auto* o : world.FindWithTag("Untagged")) Probe(*o).log = &log;
    Step();
    ASSERT_TRUE(log.empty());

    // One frame crosses all three, far farther than the shot's size.
    shot.GetTransform().SetPosition({20, 0, 0});
    Step();
    std::vector<std::string> shotSaw;
    for (auto& e : log) shotSaw.push_back(e.other);
    const std::vector<std::string> expected = {"Shot<-Near",     "Near<-Shot", "Shot<-ThinWall",
                                               "ThinWall<-Shot", "Shot<-Far",  "Far<-Shot"};
    EXPECT_EQ(shotSaw, expected);
    EXPECT_EQ(Probe(far).Count(), 1);

    // Beyond them all now, moving on: nothing more.
    shot.GetTransform().SetPosition({30, 0, 0});
    Step();
    EXPECT_EQ(log.size(), expected.size());
}

TEST_F(PhysicsWorld, ManyMovingCollidersAreFoundByTheSweepToo) {
    // Enough movers that the pass sorts and sweeps instead of testing each against all.
    Box("ThinWall", {0, 0, 0}, {0.05f, 100, 10});
    std::vector<SceneObject*> shots;
    for (int i = 0; i < 40; ++i)
        shots.push_back(&Sphere("Shot" + std::to_string(i), {-5, float(i), 0}, 0.2f, true));
    // Pairs of shots overlap each other from the start: 0-1, 2-3, ...
    for (int i = 0; i < 40; i += 2)
        shots[size_t(i + 1)]->GetTransform().SetPosition({-5, float(i) + 0.3f, 0});
    Step();
    for (auto* s : shots) EXPECT_EQ(Probe(*s).Count(), 1) << s->Name() << " meets its partner";
    for (int frame = 0; frame < 3; ++frame) {
        for (auto* s : shots) s->GetTransform().SetPosition(s->GetTransform().Position() + Vec3{4, 0, 0});
        Step();
    }
    for (auto* s : shots) {
        ASSERT_EQ(Probe(*s).Count(), 2) << s->Name();
        EXPECT_EQ(Probe(*s).own[1].other, "ThinWall") << s->Name();
    }
    EXPECT_EQ(Probe(*world.Find("ThinWall")).Count(), 40);
}

TEST_F(PhysicsWorld, ContactFiltersSkipPairsThatCannotMeet) {
    // Few movers, and many with many unfiltered ones far off, so that both ways of finding
    // pairs are taken (by filter group, and the sweep).
    constexpr uint32_t kChain = 1u << 1;
    for (int movers : {4, 40}) {
        std::vector<SceneObject*> far;
        if (movers > 4)
            for (int i = 0; i < movers; ++i)
                far.push_back(&Sphere("Far" + std::to_string(i), {50, float(i), 0}, 0.2f, true));
        SCOPED_TRACE(movers);
        SceneObject& wall = Box("Wall", {0, 0, 0}, {0.05f, 100, 10});
        std::vector<SceneObject*> chain;
        for (int i = 0; i < movers; ++i) {
            // Overlapping neighbours in one group that does not meet itself.
            chain.push_back(&Sphere("Chain" + std::to_string(i), {-1, float(i) * 0.3f, 0}, 0.2f, true));
            chain.back()->GetComponent<SphereCollider>()->SetContactFilter(kChain, ~kChain);
        }
        SceneObject& free = Sphere("Free", {-1, 0.1f, 0}, 0.2f, true);
        Step();
        EXPECT_EQ(Probe(*chain[0]).Count(), 1) << "only the free sphere";
        EXPECT_EQ(Probe(*chain[1]).Count(), 1);
        EXPECT_EQ(Probe(free).Count(), 2);
        for (auto* c : chain) c->GetTransform().SetPosition(c->GetTransform().Position() + Vec3{1, 0, 0});
        for (auto* f : far) f->GetTransform().SetPosition(f->GetTransform().Position() + Vec3{1, 0, 0});
        Step();
        for (auto* c : chain) EXPECT_EQ(Probe(*c).Count() - (c == chain[0] || c == chain[1]), 1) << c->Name();
        // Opening the filter of still colliders: the next pass tests them where they stand.
        for (auto* c : chain) c->GetComponent<SphereCollider>()->SetContactFilter(1, kAllLayers);
        for (auto* f : far) f->GetTransform().SetPosition(f->GetTransform().Position() + Vec3{1, 0, 0});
        Step();
        EXPECT_EQ(Probe(*chain[2]).Count(), 3) << "meets Chain1 and Chain3 now";
        for (auto* c : chain) world.Destroy(*c);
        for (auto* f : far) world.Destroy(*f);
        world.Destroy(free);
        world.Destroy(wall);
        Step();
    }
}

TEST_F(PhysicsWorld, OnlyPairsWithABodyReport) {
    SceneObject& a = Sphere("A", {0, 0, 0}, 0.5f, false);
    SceneObject& b = Sphere("B", {0.5f, 0, 0}, 0.5f, false);
    Box("Wall", {0, 0, 0}, {1, 1, 1});
    Step(3);
    EXPECT_EQ(Probe(a).Count(), 0);
    EXPECT_EQ(Probe(b).Count(), 0);

    // A Body on B: B meets A and the wall; A and the wall still ignore each other.
    Body& body = b.AddComponent<Body>();
    Step();
    EXPECT_EQ(Probe(a).Count(), 1);
    EXPECT_EQ(Probe(b).Count(), 2);
    EXPECT_EQ(Probe(*world.Find("Wall")).Count(), 1);

    // Disabling the body ends the contacts; enabling it again begins them anew.
    body.SetEnabled(false);
    Step();
    body.SetEnabled(true);
    Step();
    EXPECT_EQ(Probe(b).Count(), 4);
}

TEST_F(PhysicsWorld, DisabledCollidersAndInactiveObjectsDoNotCollide) {
    SceneObject& a = Sphere("A", {0, 0, 0}, 0.5f, true);
    SceneObject& b = Sphere("B", {5, 0, 0}, 0.5f, true);
    b.GetComponent<SphereCollider>()->SetEnabled(false);
    b.GetTransform().SetPosition({0.2f, 0, 0});
    Step();
    EXPECT_EQ(Probe(a).Count(), 0);

    b.GetComponent<SphereCollider>()->SetEnabled(true);
    Step();
    EXPECT_EQ(Probe(a).Count(), 1);

    b.SetActive(false);
    Step();
    EXPECT_FALSE(
        world.System<PhysicsSystem>().InContact(*a.GetComponent<Collider>(), *b.GetComponent<Collider>()));
    // Moved far while inactive and back: coming back is no sweep across the other.
    b.GetTransform().SetPosition({-5, 0, 0});
    b.SetActive(true);
    Step();
    EXPECT_EQ(Probe(a).Count(), 1);
    b.GetTransform().SetPosition({0.3f, 0, 0});
    Step();
    EXPECT_EQ(Probe(a).Count(), 2);
}

TEST_F(PhysicsWorld, ResetSweepTeleportsWithoutContacts) {
    SceneObject& shot = Sphere("Shot", {-10, 0, 0}, 0.25f, true);
    Box("Wall", {0, 0, 0}, {1, 10, 10});
    Step();
    shot.GetTransform().SetPosition({10, 0, 0});
    shot.GetComponent<Collider>()->ResetSweep();
    Step();
    EXPECT_EQ(Probe(shot).Count(), 0);
}

TEST_F(PhysicsWorld, EveryComponentOfBothObjectsHearsOfTheOther) {
    SceneObject& a = Sphere("A", {0, 0, 0}, 0.5f, true);
    auto& second = a.AddComponent<ContactProbe>();
    auto& disabled = a.AddComponent<ContactProbe>();
    disabled.SetEnabled(false);
    SceneObject& b = Sphere("B", {0.9f, 0, 0}, 0.5f, false);
    Step();
    EXPECT_EQ(Probe(a).Count(), 1);
    EXPECT_EQ(second.Count(), 1);
    EXPECT_EQ(disabled.Count(), 0);
    ASSERT_EQ(Probe(b).Count(), 1);
    EXPECT_EQ(Probe(b).own[0].other, "A");
    Step(5);
    EXPECT_EQ(Probe(a).Count(), 1) << "a lasting overlap reports once";
}

TEST_F(PhysicsWorld, ScaleGrowsTheSphere) {
    SceneObject& a = Sphere("A", {0, 0, 0}, 0.5f, true);
    SceneObject& b = Sphere("B", {1.5f, 0, 0}, 0.5f, false);
    Step();
    EXPECT_EQ(Probe(a).Count(), 0);
    b.GetTransform().SetLocalScale({2, 2, 2});
    Step();
    EXPECT_EQ(Probe(a).Count(), 1);
}

TEST_F(PhysicsWorld, DestroyingInContactHooksIsSafe) {
    LogCapture quiet;
    // The shot destroys itself on its first contact, at once and deferred; later reports of
    // the same frame are skipped, and new colliders made in a hook join from the next pass.
    SceneObject& shot = Sphere("Shot", {-10, 0, 0}, 0.1f, true);
    SceneObject& b1 = Sphere("B1", {0, 0, 0}, 0.25f, true);
    SceneObject& b2 = Sphere("B2", {2, 0, 0}, 0.25f, true);
    SceneObject& b3 = Sphere("B3", {4, 0, 0}, 0.25f, true);
    Ref<SceneObject> shotRef(shot);
    Ref<SceneObject> b2Ref(b2);
    Probe(b1).onContact = [&](Collider& other) {
        if (other.Owner().Name() != "Shot") return;
        world.DestroyImmediate(*b2Ref);  // another object, freed at once
        world.Destroy(other.Owner());
        SceneObject& spawn = world.CreateObject("Spawn");
        spawn.AddComponent<SphereCollider>(1.0f);
        spawn.AddComponent<Body>();
        spawn.AddComponent<ContactProbe>();
    };
    Step();
    shot.GetTransform().SetPosition({10, 0, 0});
    Step();
    EXPECT_FALSE(shotRef);
    EXPECT_FALSE(b2Ref);
    EXPECT_EQ(Probe(b1).Count(), 1);
    EXPECT_EQ(Probe(b3).Count(), 0) << "the shot was destroyed before it reached B3";
    Step();
    EXPECT_EQ(Probe(b1).Count(), 2) << "the collider spawned in the hook joins the next pass";
    SceneObject* spawn = world.Find("Spawn");
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(Probe(*spawn).Count(), 1);
    EXPECT_EQ(Probe(*spawn).own[0].other, "B1");

    // Immediate destruction of both sides of a later report in the same pass.
    SceneObject& c1 = Sphere("C1", {20, 0, 0}, 0.5f, true);
    SceneObject& c2 = Sphere("C2", {20.5f, 0, 0}, 0.5f, true);
    SceneObject& c3 = Sphere("C3", {21, 0, 0}, 0.5f, true);
    Probe(c1).onContact = [&](Collider&) {
        if (world.Find("C2")) world.DestroyImmediate(*world.Find("C2"));
        if (world.Find("C3")) world.DestroyImmediate(*world.Find("C3"));
    };
    (void)c2;
    (void)c3;
    Step();
    EXPECT_EQ(Probe(c1).Count(), 1);
    EXPECT_EQ(world.FindSystem<PhysicsSystem>()->ColliderCount(), 4u) << "B1, B3, Spawn and C1 are left";
}

// A collider that moved at a pass and goes away before the next one leaves nothing of itself
// behind: the next pass neither reads it nor mistakes the collider that takes its place (here
// one that arrives on a moving ball) for one it has seen before, so the pair is heard once.
TEST_F(PhysicsWorld, AMovedColliderDestroyedAfterThePassIsForgotten) {
    SceneObject& ball = Sphere("Ball", {0, 0, 0}, 0.25f, true);
    Sphere("Target", {10, 0, 0}, 0.3f, false);
    SceneObject& shot = Sphere("Shot", {8, 0, 0}, 0.25f, true);
    Ref<SceneObject> shotRef(shot);
    Probe(shot).onContact = [&](Collider&) { world.Destroy(*shotRef); };
    for (int frame = 0; frame < 10 && shotRef; ++frame) {
        shotRef->GetTransform().SetPosition(shotRef->GetTransform().Position() + Vec3{0.5f, 0, 0});
        ball.GetTransform().SetPosition(ball.GetTransform().Position() + Vec3{0, 0.01f, 0});
        Step();
    }
    ASSERT_FALSE(shotRef) << "the shot reached the target and went";
    SceneObject& late = Sphere("Late", ball.GetTransform().Position() + Vec3{0.1f, 0, 0}, 0.25f, false);
    for (int frame = 0; frame < 3; ++frame) {
        ball.GetTransform().SetPosition(ball.GetTransform().Position() + Vec3{0, 0.01f, 0});
        Step();
    }
    ASSERT_EQ(Probe(late).Count(), 1);
    EXPECT_EQ(Probe(late).own[0].other, "Ball");
    ASSERT_EQ(Probe(ball).Count(), 1);
    EXPECT_EQ(Probe(ball).own[0].other, "Late");
}

TEST_F(PhysicsWorld, CollidersBuiltInATemplateRegisterOnInstantiation) {
    ObjectTemplate tmpl{"Ball", [](SceneObject& root) {
                            root.AddComponent<SphereCollider>(0.5f);
                            root.AddComponent<Body>();
                            root.AddComponent<ContactProbe>();
                        }};
    SceneObject& wall = Box("Wall", {0, 0, 0}, {1, 1, 1});
    SceneObject& ball = world.Instantiate(tmpl, Vec3{0.5f, 0, 0}, Quat{});
    EXPECT_TRUE(ball.GetComponent<Collider>()->HasBody());
    Step();
    EXPECT_EQ(Probe(ball).Count(), 1);
    EXPECT_EQ(Probe(wall).Count(), 1);
}

TEST_F(PhysicsWorld, TurnedBoxFollowsItsObject) {
    SceneObject& wall = Box("Wall", {0, 0, 0}, {10, 1, 1});
    SceneObject& ball = Sphere("Ball", {0, 3, 0}, 0.25f, true);
    Step();
    EXPECT_EQ(Probe(ball).Count(), 0);
    wall.GetTransform().SetRotation(Quat::Euler(0, 0, 90));
    Step();
    EXPECT_EQ(Probe(ball).Count(), 1);
}

TEST_F(PhysicsWorld, KeptRecordsFollowNewCollidersAndMovingParents) {
    // A collider made in the frame another one went takes its place in the records, and
    // must start where it stands: swept from where the old one stood it would cross the wall.
    Box("Wall", {0, 0, 0}, {1, 10, 10});
    SceneObject& old = Sphere("Old", {-10, 0, 0}, 0.25f, true);
    Step();
    world.Destroy(old);
    Step();
    SceneObject& fresh = Sphere("Fresh", {10, 0, 0}, 0.25f, true);
    Step();
    EXPECT_EQ(Probe(fresh).Count(), 0);

    // Children of a holder that moves, turns and goes back: they are where the holder takes them.
    SceneObject& holder = world.CreateObject("Holder");
    holder.GetTransform().SetPosition({0, 5, 0});
    SceneObject& child = world.CreateObject("Child", &holder.GetTransform());
    child.GetTransform().SetLocalPosition({0, 3, 0});
    child.AddComponent<SphereCollider>(0.25f);
    child.AddComponent<Body>();
    auto& probe = child.AddComponent<ContactProbe>();
    Step();
    EXPECT_EQ(probe.Count(), 0);
    holder.GetTransform().SetPosition({0, -3, 0});  // the child onto the wall
    Step();
    ASSERT_EQ(probe.Count(), 1);
    EXPECT_EQ(probe.own[0].other, "Wall");
    holder.GetTransform().SetPosition({0, -20, 0});
    Step();
    holder.GetTransform().SetPosition({3, 0, 0});
    holder.GetTransform().SetRotation(Quat::Euler(0, 0, 90));  // the child at (0, 0): on the wall again
    Step();
    EXPECT_EQ(probe.Count(), 2);
}

TEST_F(PhysicsWorld, BadShapesAreLoggedAndLeftOut) {
    LogCapture cap;
    SceneObject& a = Sphere("A", {0, 0, 0}, 0.5f, true);
    a.GetComponent<SphereCollider>()->SetRadius(-1);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "SphereCollider: radius"), 1);
    SceneObject& nan = Sphere("NaN", {NAN, 0, 0}, 0.5f, true);
    Step(3);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "non-finite position or size"), 1);
    EXPECT_EQ(Probe(nan).Count(), 0);
}

// The pass looks again only at colliders something touched. Each case changes what a still ball
// or wall depends on without moving the ball itself, and the wall must hear of it as a pass
// reading everything would tell it.
TEST(PhysicsRecords, EveryChangeAColliderDependsOnIsSeen) {
    struct Scene {
        World world;
        SceneObject* top;
        SceneObject* holder;
        SceneObject* ball;
        SceneObject* wall;
        SceneObject* dock;
        Transform& T(SceneObject* o) { return o->GetTransform(); }
    };
    using Action = std::function<void(Scene&)>;
    struct Case {
        const char* name;
        std::vector<Action> frames;  // one step after each
        int reports;                 // what the wall heard from the ball in the end
    };
    const Vec3 onWall{-2, 0, 0};  // the holder's move that puts the ball on the wall
    const std::vector<Case> cases = {
        {"holder moves", {[&](Scene& s) { s.T(s.holder).SetPosition(onWall); }}, 1},
        {"holder's parent moves", {[&](Scene& s) { s.T(s.top).SetLocalPosition(onWall); }}, 1},
        {"holder turns", {[](Scene& s) { s.T(s.holder).SetRotation(Quat::Euler(0, 0, 90)); }}, 1},
        {"holder shrinks",
         {[](Scene& s) {
             s.T(s.holder).SetLocalScale({0.2f, 0.2f, 0.2f});
         }},
         1},
        {"ball grows by its scale",
         {[](Scene& s) {
             s.T(s.ball).SetLocalScale({8, 8, 8});
         }},
         1},
        {"radius grows", {[](Scene& s) { s.ball->GetComponent<SphereCollider>()->SetRadius(2); }}, 1},
        {"centre moves",
         {[](Scene& s) {
             s.ball->GetComponent<SphereCollider>()->SetCenter({-2, 0, 0});
         }},
         1},
        {"wall grows",
         {[](Scene& s) {
             s.wall->GetComponent<BoxCollider>()->SetSize({5, 10, 10});
         }},
         1},
        {"reparented onto the wall", {[](Scene& s) { s.T(s.ball).SetParent(&s.T(s.dock), false); }}, 1},
        {"reparented, then the new parent moves",
         {[](Scene& s) { s.T(s.ball).SetParent(&s.T(s.dock), true); },
          [&](Scene& s) { s.T(s.dock).SetPosition(s.T(s.dock).Position() + onWall); }},
         1},
        {"switched off, moved and on in one frame",
         {[&](Scene& s) {
             s.ball->GetComponent<SphereCollider>()->SetEnabled(false);
             s.T(s.holder).SetPosition(onWall);
             s.ball->GetComponent<SphereCollider>()->SetEnabled(true);
         }},
         1},
        {"hidden and shown again on the wall",
         {[&](Scene& s) { s.T(s.holder).SetPosition(onWall); }, [](Scene& s) { s.holder->SetActive(false); },
          [](Scene& s) { s.holder->SetActive(true); }},
         2},
        {"hidden, moved away and back",
         {[&](Scene& s) { s.T(s.holder).SetPosition(onWall); }, [](Scene& s) { s.top->SetActive(false); },
          [](Scene& s) {
              s.T(s.holder).SetPosition({0, 0, 0});
          },
          [&](Scene& s) {
              s.T(s.holder).SetPosition(onWall);
              s.top->SetActive(true);
          }},
         2},
        {"destroyed as it arrives",
         {[&](Scene& s) {
             s.T(s.holder).SetPosition(onWall);
             s.world.Destroy(*s.ball);
         }},
         0},
        {"moved through the wall by its parent in one frame",
         {[](Scene& s) {
             s.T(s.holder).SetPosition({-4, 0, 0});
         }},
         1},
        {"placed through the wall with its sweep reset",
         {[](Scene& s) {
             s.T(s.holder).SetPosition({-4, 0, 0});
             s.ball->GetComponent<SphereCollider>()->ResetSweep();
         }},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.top = &s.world.CreateObject("Top");
        s.holder = &s.world.CreateObject("Holder", &s.top->GetTransform());
        s.ball = &s.world.CreateObject("Ball", &s.holder->GetTransform());
        s.T(s.ball).SetLocalPosition({2, 0, 0});
        s.ball->AddComponent<SphereCollider>(0.25f);
        s.ball->AddComponent<Body>();
        s.wall = &s.world.CreateObject("Wall");
        s.wall->AddComponent<BoxCollider>(Vec3{1, 10, 10});
        auto& heard = s.wall->AddComponent<ContactProbe>();
        s.dock = &s.world.CreateObject("Dock");
        s.T(s.dock).SetPosition({-2, 0, 0});
        for (int i = 0; i < 3; ++i) s.world.Step(kFrame);
        ASSERT_EQ(heard.Count(), 0);
        for (const Action& a : c.frames) {
            a(s);
            s.world.Step(kFrame);
        }
        s.world.Step(kFrame);
        EXPECT_EQ(heard.Count(), c.reports);
    }
}

// A rolling chain in a group of its own is tested against the few others it may meet by boxes
// around runs of its members; the same scene with the chain unfiltered goes through the sweep.
// Both must hear the same contacts in the same order.
TEST(PhysicsRecords, ARollingChainMeetsOthersAsTheSweepFindsThem) {
    auto play = [](bool filtered) {
        World world;
        std::vector<ContactProbe::Entry> log;
        auto probe = [&](SceneObject& o) { o.AddComponent<ContactProbe>().log = &log; };
        SceneObject& holder = world.CreateObject("Chain");
        std::vector<SceneObject*> chain;
        for (int i = 0; i < 40; ++i) {
            SceneObject& b = world.CreateObject("Ball" + std::to_string(i), &holder.GetTransform());
            b.GetTransform().SetLocalPosition({float(i) * 0.6f, 0.05f * float(i % 3), 0});
            auto& c = b.AddComponent<SphereCollider>(0.25f);
            if (filtered) c.SetContactFilter(1u << 1, ~(1u << 1));
            b.AddComponent<Body>();
            probe(b);
            chain.push_back(&b);
        }
        const Vec3 targets[] = {{30, 0, 0}, {34.1f, 0.3f, 0}, {45, -0.2f, 0}};
        for (int t = 0; t < 3; ++t) {
            SceneObject& o = world.CreateObject("Target" + std::to_string(t));
            o.GetTransform().SetPosition(targets[t]);
            o.AddComponent<SphereCollider>(0.3f);
            probe(o);
        }
        SceneObject& shot = world.CreateObject("Shot");
        shot.GetTransform().SetPosition({20, -6, 0});
        shot.AddComponent<SphereCollider>(0.25f);
        shot.AddComponent<Body>();
        probe(shot);
        for (int frame = 0; frame < 120; ++frame) {
            for (size_t i = 0; i < chain.size(); ++i) {
                Transform& t = chain[i]->GetTransform();
                t.SetLocalPosition(t.LocalPosition() + Vec3{0.15f, 0, 0});
            }
            shot.GetTransform().SetPosition(shot.GetTransform().Position() + Vec3{0.2f, 0.1f, 0});
            world.Step(kFrame);
        }
        std::vector<std::string> heard;
        for (const auto& e : log) heard.push_back(std::to_string(e.frame) + " " + e.other);
        return heard;
    };
    const std::vector<std::string> byGroups = play(true), bySweep = play(false);
    EXPECT_GT(byGroups.size(), 60u);
    EXPECT_EQ(byGroups, bySweep);
}

// A chain's bubble keeps an enlarged box while it rolls, and its neighbours are looked for only
// when it leaves it. Whatever happens meanwhile, a slow ball meets a still target on the frame
// its path first touches it: at x = 2.51 (the 251st step), the target's left side at 2.505.
TEST(PhysicsRecords, AKeptBoxMeetsItsPairOnTheFrameItTouches) {
    struct Case {
        const char* name;
        std::function<void(int, SceneObject&, SceneObject&, std::vector<SceneObject*>&)> at;
        int frame;  // of the touch
    };
    auto extras = [](int from, int to) {
        // Nine filters in play: the pass sweeps instead of searching by group meanwhile.
        return [=](int k, SceneObject&, SceneObject&, std::vector<SceneObject*>& more) {
            for (SceneObject* o : more) o->SetActive(k >= from && k < to);
        };
    };
    const Case cases[] = {
        {"rolling on", [](int, SceneObject&, SceneObject&, std::vector<SceneObject*>&) {}, 251},
        {"swept meanwhile", extras(100, 150), 251},
        {"swept at the touch", extras(245, 255), 251},
        {"swept from the touch on", extras(251, 260), 251},
        {"target off and back on",
         [](int k, SceneObject&, SceneObject& target, std::vector<SceneObject*>&) {
             if (k == 200) target.GetComponent<SphereCollider>()->SetEnabled(false);
             if (k == 248) target.GetComponent<SphereCollider>()->SetEnabled(true);
         },
         251},
        {"filter changed and back",
         [](int k, SceneObject& ball, SceneObject&, std::vector<SceneObject*>&) {
             auto* c = ball.GetComponent<SphereCollider>();
             if (k == 230) c->SetContactFilter(1u << 2, 1u << 2);
             if (k == 240) c->SetContactFilter(1u << 1, ~(1u << 1));
         },
         251},
        {"target flies in to the kept ball",
         [](int k, SceneObject&, SceneObject& target, std::vector<SceneObject*>&) {
             if (k == 120) target.GetTransform().SetPosition({1.6f, 0, 0});  // through the ball
         },
         120},
        {"target flies in as the sweep takes over",
         [](int k, SceneObject&, SceneObject& target, std::vector<SceneObject*>& more) {
             if (k == 120) target.GetTransform().SetPosition({1.6f, 0, 0});
             for (SceneObject* o : more) o->SetActive(k >= 120 && k < 130);
         },
         120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        SceneObject& ball = world.CreateObject("Ball");
        ball.AddComponent<SphereCollider>(0.25f).SetContactFilter(1u << 1, ~(1u << 1));
        ball.AddComponent<Body>();
        auto& ballHeard = ball.AddComponent<ContactProbe>();
        SceneObject& target = world.CreateObject("Target");
        target.GetTransform().SetPosition({3.005f, 0, 0});
        target.AddComponent<SphereCollider>(0.25f);
        auto& targetHeard = target.AddComponent<ContactProbe>();
        std::vector<SceneObject*> more;
        for (int i = 0; i < 9; ++i) {
            SceneObject& o = world.CreateObject("Extra" + std::to_string(i));
            o.GetTransform().SetPosition({-50, float(i), 0});
            o.AddComponent<SphereCollider>(0.25f).SetContactFilter(1u << (8 + i), 1u << (8 + i));
            o.SetActive(false);
            more.push_back(&o);
        }
        uint64_t touchFrame = 0;
        for (int k = 1; k <= 300; ++k) {
            ball.GetTransform().SetPosition({float(k) * 0.01f, 0, 0});
            c.at(k, ball, target, more);
            world.Step(kFrame);
            if (k == c.frame) touchFrame = Time::FrameCount();
        }
        ASSERT_EQ(ballHeard.Count(), 1);
        EXPECT_EQ(ballHeard.own[0].frame, touchFrame);
        ASSERT_EQ(targetHeard.Count(), 1);
        EXPECT_EQ(targetHeard.own[0].frame, touchFrame);
    }
}

// A ball that grows as it rolls: its kept box was worked out for the old radius, so it must not
// hide a wall the new one reaches (a box gets no margin of its own). The wall's face is at
// 1.005, which the grown ball (0.7) reaches at x = 0.31, the 31st step.
TEST(PhysicsRecords, ABallThatGrowsMeetsAWallOnTime) {
    World world;
    SceneObject& ball = world.CreateObject("Ball");
    auto& sphere = ball.AddComponent<SphereCollider>(0.25f);
    sphere.SetContactFilter(1u << 1, ~(1u << 1));
    ball.AddComponent<Body>();
    auto& heard = ball.AddComponent<ContactProbe>();
    SceneObject& wall = world.CreateObject("Wall");
    wall.GetTransform().SetPosition({1.505f, 0, 0});
    wall.AddComponent<BoxCollider>(Vec3{1, 2, 2});
    world.Step(kFrame);
    uint64_t touchFrame = 0;
    for (int k = 1; k <= 60; ++k) {
        ball.GetTransform().SetPosition({float(k) * 0.01f, 0, 0});
        if (k == 2) sphere.SetRadius(0.7f);
        world.Step(kFrame);
        if (k == 31) touchFrame = Time::FrameCount();
    }
    ASSERT_EQ(heard.Count(), 1);
    EXPECT_EQ(heard.own[0].frame, touchFrame);
}

// A collider that goes away leaves its neighbours' lists: the next one in its slot, which may
// not meet them, is not tested against them.
TEST(PhysicsRecords, ANeighbourGoneLeavesNoPairBehind) {
    World world;
    SceneObject& target = world.CreateObject("Target");
    target.AddComponent<SphereCollider>(0.25f).SetContactFilter(1u << 0, (1u << 0) | (1u << 1));
    auto& heard = target.AddComponent<ContactProbe>();
    SceneObject& ball = world.CreateObject("Ball");
    ball.GetTransform().SetPosition({0.8f, 0, 0});  // near, not touching
    ball.AddComponent<SphereCollider>(0.25f).SetContactFilter(1u << 1, 1u << 0);
    ball.AddComponent<Body>();
    world.Step(kFrame);
    Destroy(ball);
    world.Step(kFrame);
    SceneObject& other = world.CreateObject("Other");
    other.AddComponent<SphereCollider>(0.25f).SetContactFilter(1u << 2, 1u << 2);
    other.AddComponent<Body>();
    for (int k = 0; k < 10; ++k) {
        other.GetTransform().SetPosition({0.01f * float(k), 0, 0});
        world.Step(kFrame);
    }
    EXPECT_EQ(heard.Count(), 0);
}

}  // namespace
}  // namespace eng
