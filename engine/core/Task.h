// Frame-stepped tasks: C++20 coroutines that the world resumes once per frame.
//
//   eng::Task Blink() { while (true) { Toggle(); co_await eng::WaitSeconds(0.5f); } }
//   StartTask(Blink());                       // on a component: runs to the first wait at once
//
// Waits: NextFrame(), WaitSeconds(s) on scaled time, another task (co_await SubTask() runs it
// nested and resumes in the frame it ends; co_await WaitFor(handle) waits for a running one),
// and an external signal that other modules use (a tween's completion: see engine/tween).
// A task is dropped, its frame freed, when its owner is destroyed or deactivated.
#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include "engine/core/Coroutine.h"

namespace eng {

class TaskScheduler;
struct TaskRecord;

// Identifies a started task; stays valid (and reads as not running) after it ends.
struct TaskHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    bool operator==(const TaskHandle&) const = default;
};

class [[nodiscard]] Task {
public:
    struct promise_type {
        TaskRecord* record = nullptr;
        coro::coroutine_handle<> continuation;  // the task that awaits this nested one

        Task get_return_object() { return Task(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(coro::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : _h(h) {}
    Task(Task&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (_h) _h.destroy();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    ~Task() {
        if (_h) _h.destroy();
    }

    // Awaiting a task runs it nested in the awaiting one, at once, up to its first wait.
    // Entering and leaving a nested task hand the next frame to the scheduler's resume loop
    // rather than transferring to it directly, which would need tail calls (not every
    // WebAssembly engine has them) to keep the stack from growing.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <class P>
        void await_suspend(coro::coroutine_handle<P> parent) noexcept {
            child.promise().record = parent.promise().record;
            child.promise().continuation = parent;
            Continue(child.promise().record, child);
        }
        void await_resume() noexcept {}
    };
    NestedAwaiter operator co_await() && { return {_h}; }

    Handle Release() { return std::exchange(_h, {}); }

private:
    // Makes `next` the task's innermost frame, resumed as soon as the current one has suspended.
    static void Continue(TaskRecord* record, coro::coroutine_handle<> next);
    Handle _h;
};

enum class TaskWait : uint8_t { None, NextFrame, Seconds, Task, Signal };

namespace detail {
// Suspends the awaiting task with the given wait; used by the awaiters below and by modules.
// Returns false when the wait is already over and the task should go on at once.
bool SuspendTask(TaskRecord* record, coro::coroutine_handle<> leaf, TaskWait kind, double seconds,
                 TaskHandle other);
TaskHandle HandleOf(const TaskRecord* record);
}  // namespace detail

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(coro::coroutine_handle<P> h) noexcept {
        return detail::SuspendTask(h.promise().record, h, TaskWait::NextFrame, 0, {});
    }
    void await_resume() const noexcept {}
};

// Resumes on the first frame at which the scaled time since the wait began reaches `seconds`.
struct WaitSeconds {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(coro::coroutine_handle<P> h) noexcept {
        return detail::SuspendTask(h.promise().record, h, TaskWait::Seconds, seconds, {});
    }
    void await_resume() const noexcept {}
};

// Resumes as soon as the other task ends (at once if it already has).
struct WaitFor {
    TaskHandle other;
    explicit WaitFor(TaskHandle h) : other(h) {}
    bool await_ready() const noexcept { return !other; }
    template <class P>
    bool await_suspend(coro::coroutine_handle<P> h) noexcept {
        return detail::SuspendTask(h.promise().record, h, TaskWait::Task, 0, other);
    }
    void await_resume() const noexcept {}
};

// Suspends until TaskScheduler::Signal(handle) is called with the handle given to `arm`,
// which runs while suspending (it registers the handle with whatever will signal it).
template <class Arm>
struct WaitSignal {
    Arm arm;
    bool ready = false;
    bool await_ready() const noexcept { return ready; }
    template <class P>
    bool await_suspend(coro::coroutine_handle<P> h) {
        TaskRecord* r = h.promise().record;
        detail::SuspendTask(r, h, TaskWait::Signal, 0, {});
        arm(detail::HandleOf(r));
        return true;
    }
    void await_resume() const noexcept {}
};

}  // namespace eng
