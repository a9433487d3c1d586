// Owns the running tasks of a world and resumes them in the frame's task phase.
// Records are pooled, so a steady frame of waiting tasks allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace eng {

class Component;

struct TaskRecord {
    TaskScheduler* scheduler = nullptr;
    uint32_t index = 0;
    uint32_t generation = 1;
    bool live = false;
    bool running = false;
    bool done = false;
    bool dropRequested = false;
    Component* owner = nullptr;
    Ref<Component> ownerRef;
    coro::coroutine_handle<> root;
    coro::coroutine_handle<> leaf;
    coro::coroutine_handle<> next;  // to resume once the running frame suspends
    TaskWait wait = TaskWait::None;
    uint64_t waitFrame = 0;
    double elapsed = 0;
    double target = 0;
    TaskHandle awaited;
};

class TaskScheduler {
public:
    TaskScheduler();
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Starts `task` for `owner` and runs it up to its first wait before returning.
    TaskHandle Start(Component& owner, Task task);
    bool IsRunning(TaskHandle h) const;
    void Stop(TaskHandle h);
    void StopAllOf(const Component& owner);
    // Resumes a task suspended on WaitSignal; ignored when it is gone or waits for something else.
    void Signal(TaskHandle h);

    // The task phase: resume tasks waiting for the next frame or whose seconds have passed.
    void ResumeDue(double deltaTime);

    size_t RunningCount() const;

    // Used by the awaiters.
    bool Suspend(TaskRecord* r, coro::coroutine_handle<> leaf, TaskWait kind, double seconds,
                 TaskHandle other);
    // Waits that begin in this frame count their time from the next one.
    void SetFrame(uint64_t frame) { _frame = frame; }

private:
    TaskRecord* Find(TaskHandle h) const;
    void Resume(TaskRecord* r);
    void Finish(TaskRecord* r);
    void Drop(TaskRecord* r);

    std::vector<TaskRecord*> _records;
    std::vector<uint32_t> _free;
    uint64_t _frame = 0;
};

}  // namespace eng
