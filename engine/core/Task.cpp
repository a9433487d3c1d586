/*
 * Steps coroutines through pooled records, each naming the innermost frame to resume and what it
 * waits for. Start runs a task to its first wait; awaiters store that wait through Suspend, and
 * ResumeDue, Signal or the end of an awaited task leads back into Resume. Nested tasks share their
 * root's record. SetFrame must advance between ResumeDue passes, since waits begun at the current
 * frame number are passed over.
 */
#include "engine/core/Task.h"

#include <cassert>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/TaskScheduler.h"

namespace eng {

namespace {
// Slack for float frame times: 30 frames of 1/60 s must reach 0.5 s.
constexpr double kWaitSlack = 1e-6;
}  // namespace

// A nested task hands its parent to the loop in Resume through `next`; a root has no parent, so
// `done` makes Resume call Finish.
void Task::promise_type::FinalAwaiter::await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation)
        Continue(p.record, p.continuation);
    else
        p.record->done = true;
}

void Task::Continue(TaskRecord* record, coro::coroutine_handle<> next) {
    record->leaf = next;
    record->next = next;
}

namespace detail {
bool SuspendTask(TaskRecord* record, coro::coroutine_handle<> leaf, TaskWait kind, double seconds,
                 TaskHandle other) {
    assert(record && "a task must be started with StartTask before it can wait");
    return record->scheduler->Suspend(record, leaf, kind, seconds, other);
}
TaskHandle HandleOf(const TaskRecord* record) {
    return {record->index, record->generation};
}
}  // namespace detail

TaskScheduler::TaskScheduler() = default;

TaskScheduler::~TaskScheduler() {
    for (TaskRecord* r : _records) {
        if (r->live && r->root) r->root.destroy();
        delete r;
    }
}

TaskHandle TaskScheduler::Start(Component& owner, Task task) {
    Task::Handle h = task.Release();
    if (!h) return {};
    TaskRecord* r;
    if (!_free.empty()) {
        r = _records[_free.back()];
        _free.pop_back();
    } else {
        r = new TaskRecord();
        r->index = uint32_t(_records.size());
        _records.push_back(r);
    }
    r->scheduler = this;
    r->live = true;
    r->done = r->running = r->dropRequested = false;
    r->owner = &owner;
    r->ownerRef = Ref<Component>(owner);
    r->root = r->leaf = h;
    r->wait = TaskWait::None;
    h.promise().record = r;
    // Built before Resume: a task that ends in its first run changes the record's generation, and
    // the caller must get a handle that then reads as not running.
    TaskHandle handle{r->index, r->generation};
    Resume(r);
    return handle;
}

TaskRecord* TaskScheduler::Find(TaskHandle h) const {
    if (h.index >= _records.size()) return nullptr;
    TaskRecord* r = _records[h.index];
    return r->live && r->generation == h.generation ? r : nullptr;
}

bool TaskScheduler::IsRunning(TaskHandle h) const {
    return Find(h) != nullptr;
}

bool TaskScheduler::Suspend(TaskRecord* r, coro::coroutine_handle<> leaf, TaskWait kind, double seconds,
                            TaskHandle other) {
    // The awaited task has already ended, so no Finish would wake this one; false lets the
    // co_await go on without suspending.
    if (kind == TaskWait::Task && !IsRunning(other)) return false;
    r->leaf = leaf;
    r->wait = kind;
    r->waitFrame = _frame;
    r->elapsed = 0;
    r->target = seconds;
    r->awaited = other;
    return true;
}

void TaskScheduler::Resume(TaskRecord* r) {
    r->running = true;
    r->wait = TaskWait::None;
    // Frames entering or leaving a nested task suspend and name the next one (Task::Continue).
    for (coro::coroutine_handle<> h = r->leaf; h; h = std::exchange(r->next, {})) h.resume();
    r->running = false;
    if (r->done || r->dropRequested) Finish(r);
}

void TaskScheduler::Finish(TaskRecord* r) {
    TaskHandle ended{r->index, r->generation};
    // Copied out because the slot is free for reuse before the frame is destroyed, and a
    // destructor in that frame may start a task in it.
    coro::coroutine_handle<> root = r->root;
    r->live = false;
    r->root = r->leaf = {};
    r->owner = nullptr;
    r->ownerRef.Reset();
    // Handles to the ended task now fail in Find. Zero is skipped on wrap-around because it marks
    // an empty handle.
    if (++r->generation == 0) r->generation = 1;
    _free.push_back(r->index);
    // Destroying the frame runs the task's destructors, which may start or stop tasks.
    root.destroy();
    // Tasks waiting for this one go on in this same frame.
    for (size_t i = 0; i < _records.size(); ++i) {
        TaskRecord* w = _records[i];
        if (w->live && !w->running && w->wait == TaskWait::Task && w->awaited == ended) Resume(w);
    }
}

void TaskScheduler::Drop(TaskRecord* r) {
    // A coroutine frame must not be destroyed while it executes, so a task stopped from within its
    // own run is finished by Resume once it has suspended.
    if (r->running) {
        r->dropRequested = true;
        return;
    }
    Finish(r);
}

void TaskScheduler::Stop(TaskHandle h) {
    if (TaskRecord* r = Find(h)) Drop(r);
}

void TaskScheduler::StopAllOf(const Component& owner) {
    for (size_t i = 0; i < _records.size(); ++i) {
        TaskRecord* r = _records[i];
        if (r->live && r->owner == &owner) Drop(r);
    }
}

void TaskScheduler::Signal(TaskHandle h) {
    TaskRecord* r = Find(h);
    if (r && !r->running && r->wait == TaskWait::Signal) Resume(r);
}

void TaskScheduler::ResumeDue(double deltaTime) {
    // Tasks started during this pass live in slots past `n` or began waiting this frame.
    size_t n = _records.size();
    for (size_t i = 0; i < n; ++i) {
        TaskRecord* r = _records[i];
        // A wait begun in this frame is left for a later pass, so a task woken here that waits for
        // the next frame is not resumed again at once.
        if (!r->live || r->running || r->waitFrame >= _frame) continue;
        if (!r->ownerRef) {
            Drop(r);
            continue;
        }
        switch (r->wait) {
            case TaskWait::NextFrame:
                Resume(r);
                break;
            case TaskWait::Seconds:
                r->elapsed += deltaTime;
                // For a target of 0.5, an elapsed 0.4999995 passes, as the slack brings it to
                // 0.5000005.
                if (r->elapsed + kWaitSlack >= r->target) Resume(r);
                break;
            default:
                break;
        }
    }
}

size_t TaskScheduler::RunningCount() const {
    size_t n = 0;
    for (const TaskRecord* r : _records) n += r->live ? 1 : 0;
    return n;
}

}  // namespace eng
