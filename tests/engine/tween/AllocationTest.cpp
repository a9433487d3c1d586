// Counts every allocation of this test program, to show that running tweens allocate nothing.
#include <cstdlib>
#include <new>
#include <vector>

#include "TweenFixture.h"
#include "engine/tween/WaitTween.h"

namespace {
// The flag limits the count to a chosen window, so what the test framework, the world and the
// setup allocate outside it is left out.
bool g_counting = false;
size_t g_allocations = 0;

// A request for zero bytes becomes one byte, because malloc(0) may return null and null must mean
// failure here. This form then throws, while the nothrow forms below return the null.
void* Allocate(size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    if (g_counting) ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    if (g_counting) ++g_allocations;
    return std::malloc(size ? size : 1);
}
// Memory comes from malloc in every replaced operator new, so each form of delete has to hand it
// to free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace eng {
namespace {

using TweenAllocation = test::TweenFixture;

struct Waiter : Component {};

Task WaitFor(Tween t) {
    co_await WaitTween(t);
}

TEST_F(TweenAllocation, SteadyFramesAllocateNothing) {
    std::vector<Vec3> pts = {{0, 0, 0}, {1, 2, 0}, {3, 1, 1}};
    Waiter& waiter = obj.AddComponent<Waiter>();
    auto makeRound = [&] {
        for (int i = 0; i < 20; ++i) {
            Transform& t = world.CreateObject("t").GetTransform();
            Tweens::FollowPath(t, pts, 0.5f);
            Sequence s = Tweens::NewSequence()
                             .Append(Tweens::ScaleTo(t, 2, 0.25f))
                             .Insert(0.1f, Tweens::ScaleYTo(t, 3, 0.2f))
                             .InsertCallback(0.3f, [] {})
                             .Append(Tweens::MoveLocalZTo(t, 1, 0.25f).SetEase(Ease::OutBounce));
            waiter.StartTask(WaitFor(s));
        }
    };
    makeRound();
    // 40 frames of 1/60 s are 0.667 s, longer than the 0.5 s paths and the sequences, which take
    // at most 0.3 + 0.25 = 0.55 s.
    Step(40);  // the first round ends; the pool and every list have grown to size
    makeRound();
    Step(1);
    g_allocations = 0;
    g_counting = true;
    std::vector<int> probe(8);  // proves the counter sees this program's allocations
    ASSERT_EQ(g_allocations, 1u);
    g_allocations = 0;
    // These are frames 2 to 21 of the second round, up to 0.35 s, so the callbacks due at 0.3 s
    // run while counting.
    Step(20);  // mid-flight: paths, sequences, callbacks and waiting tasks
    g_counting = false;
    EXPECT_EQ(g_allocations, 0u);
    // Without live tweens at the end, a count of zero would prove little.
    EXPECT_GT(world.System<TweenRunner>().ActiveCount(), 0u);
}

}  // namespace
}  // namespace eng
