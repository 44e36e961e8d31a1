/*
 * Runs tasks on three background threads, one per task type, and each thread drains its own FIFO
 * of tasks paired with completion callbacks. getInstance creates the single pool on first use, and
 * each WorkerQueue constructor starts that queue's thread; enqueue routes a task by its type to
 * one queue. A queue's mutex guards its two queues and its stop flag. Destroying the pool stops
 * every worker, discards the work still pending and joins the threads.
 */
#include "engine/core/TaskPool.h"

#include <utility>

namespace engine {

namespace {
TaskPool* g_instance = nullptr;
}

TaskPool* TaskPool::getInstance() {
    if (!g_instance) g_instance = new TaskPool();
    return g_instance;
}

void TaskPool::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

void TaskPool::enqueue(TaskType type, Task task, CompletionCallback callback, void* param) {
    int index = static_cast<int>(type);
    // An out-of-range type or an empty task is dropped silently, so a worker never calls an empty
    // function.
    if (index < 0 || index >= kQueueCount || !task) return;
    _queues[index].enqueue(std::move(task), std::move(callback), param);
}

// The worker starts once every other member exists.
TaskPool::WorkerQueue::WorkerQueue() { _thread = std::thread(&WorkerQueue::run, this); }

TaskPool::WorkerQueue::~WorkerQueue() {
    // Dropped outside the lock: destroying a task's captures may run arbitrary code.
    std::queue<Task> droppedTasks;
    std::queue<Completion> droppedCompletions;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Once _stop is set, enqueue refuses new work and the worker leaves its loop at its next
        // wake.
        _stop = true;
        droppedTasks.swap(_tasks);
        droppedCompletions.swap(_completions);
    }
    // The notify comes after the lock is released, so the woken worker does not block at once on
    // the mutex.
    _wake.notify_all();
    droppedTasks = {};
    droppedCompletions = {};
    _thread.join();
}

void TaskPool::WorkerQueue::enqueue(Task task, CompletionCallback callback, void* param) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stop) return;
        _tasks.push(std::move(task));
        _completions.push(Completion{std::move(callback), param});
    }
    _wake.notify_one();
}

void TaskPool::WorkerQueue::run() {
    for (;;) {
        Task task;
        Completion completion;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [this] { return _stop || !_tasks.empty(); });
            // Stop wins over pending tasks, but the destructor has already emptied both queues by
            // this point.
            if (_stop) return;
            task = std::move(_tasks.front());
            _tasks.pop();
            completion = std::move(_completions.front());
            _completions.pop();
        }
        task();
        // The callback runs on this worker right after its own task, with the param stored at
        // enqueue time.
        if (completion.callback) completion.callback(completion.param);
    }
}

}  // namespace engine
