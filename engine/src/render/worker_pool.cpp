// The worker pool: a queue under one mutex, threads started on demand.
#include "engine/worker_pool.h"

#include <algorithm>

namespace engine {

WorkerPool& WorkerPool::shared() {
    // Never destroyed: idle workers wait on their condition at exit, and a task queued during static
    // destruction still finds the pool.
    static WorkerPool* pool =
        new WorkerPool(std::clamp(std::thread::hardware_concurrency(), 2u, kMaxWorkers + 1) - 1);
    return *pool;
}

WorkerPool::WorkerPool(unsigned workers) : m_workers(std::max(1u, workers)) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads)
        t.join();
}

void WorkerPool::post(std::function<void()> task) {
#ifdef __EMSCRIPTEN__
    // The browser page has no threads (they need a cross-origin-isolated page): the work runs now.
    task();
    return;
#endif
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        if (m_threads.size() < m_workers && m_threads.size() < m_tasks.size())
            m_threads.emplace_back([this] { run(); });
    }
    m_wake.notify_one();
}

void WorkerPool::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_tasks.empty()) return; // stopping, and nothing left to do
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}

} // namespace engine
