#pragma once
// A process-wide pool of three background worker queues, each served by its own thread.
// A task runs on its queue's worker; its completion callback then runs on the same worker
// with the parameter given at enqueue time (hand engine work on to the main thread from
// there). Nothing in the engine queues work yet; the director destroys the pool on reset.
//
// Threads: enqueue and destroyInstance on the main thread; each worker runs its own queue's
// tasks and callbacks. A queue's mutex guards its two queues and its stop flag.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>

namespace engine {

class TaskPool {
  public:
    enum class TaskType { IO = 0, NETWORK, OTHER };
    static constexpr int kQueueCount = 3;

    using Task = std::function<void()>;
    using CompletionCallback = std::function<void(void* param)>;

    // The pool, made with its three workers on the first call.
    static TaskPool* getInstance();

    // Destroys the pool if there is one: each queue, last to first, drops its pending tasks and
    // callbacks without running them, lets a running task finish and joins its worker.
    static void destroyInstance();

    // Queues task, then callback(param) after it, on the queue of type.
    void enqueue(TaskType type, Task task, CompletionCallback callback = nullptr,
                 void* param = nullptr);

    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

  private:
    class WorkerQueue {
      public:
        WorkerQueue();
        ~WorkerQueue();
        void enqueue(Task task, CompletionCallback callback, void* param);

      private:
        struct Completion {
            CompletionCallback callback;
            void* param;
        };
        void run();

        std::thread _thread;
        std::queue<Task> _tasks;              // guarded by _mutex
        std::queue<Completion> _completions;  // guarded by _mutex; one per task, in step
        std::mutex _mutex;
        std::condition_variable _wake;
        bool _stop = false;  // guarded by _mutex
    };

    TaskPool() = default;
    // The queues go last to first: array elements are destroyed in reverse order.
    ~TaskPool() = default;

    WorkerQueue _queues[kQueueCount];
};

}  // namespace engine
