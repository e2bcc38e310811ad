// A small pool of worker threads for work that needs no engine state (decoding pictures). Tasks run in
// the order they were queued; nothing they do may touch nodes, GL or log sinks.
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

    explicit WorkerPool(unsigned workers);
    /// Finishes the queued tasks, then joins the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void post(std::function<void()> task);
    unsigned workers() const { return m_workers; }

private:
    void run();
    unsigned m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

} // namespace engine
