// A small pool of worker threads for work that needs no engine state (decoding pictures). Tasks run in
// the order they were queued; nothing they do may touch nodes, GL or log sinks. Where the system cannot start
// a thread (a tight address-space limit), the work runs on the thread that posts it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class WorkerPool {
public:
    /// The engine's pool: up to kMaxWorkers threads, one core left to the engine thread. Its threads
    /// start with the first task.
    static WorkerPool& shared();
    static constexpr unsigned kMaxWorkers = 4;

    /// Starts one worker running `body`; throws std::system_error when the system has no thread to give.
    using ThreadStart = std::function<std::thread(std::function<void()>)>;

    /// `start` is how threads are made (tests make it fail); empty means std::thread.
    explicit WorkerPool(unsigned workers, ThreadStart start = {});
    /// Finishes the queued tasks, then joins the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /// Queues the task for a worker; with no worker running and none to be had, runs it now.
    void post(std::function<void()> task);
    /// Starts every worker now instead of with the first tasks. A launch that is about to load libraries
    /// on other threads does this first: a thread's creation waits while a library is being loaded.
    void startAll();
    unsigned workers() const { return m_workers; }

private:
    void run();
    /// Tries for one more worker, under the lock; false when the system refused it.
    bool grow();
    unsigned m_workers;
    ThreadStart m_start;
    bool m_refused = false; // the system refused a thread once: said so, and no more tries
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

} // namespace engine
