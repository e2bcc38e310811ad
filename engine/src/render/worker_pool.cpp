// The worker pool: a queue under one mutex, threads started on demand.
#include "engine/worker_pool.h"

#include "engine/log.h"

#include <algorithm>
#include <system_error>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

namespace engine {

namespace {
// The cores this process may run on: a process pinned to two of them (a low-end device, a benchmark)
// gets one worker, not one per core of the machine.
unsigned usableCores() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(CPU_COUNT(&set));
#endif
    return std::thread::hardware_concurrency();
}
} // namespace

WorkerPool& WorkerPool::shared() {
    // Never destroyed: idle workers wait on their condition at exit, and a task queued during static
    // destruction still finds the pool.
    static WorkerPool* pool = new WorkerPool(std::clamp(usableCores(), 2u, kMaxWorkers + 1) - 1);
    return *pool;
}

WorkerPool::WorkerPool(unsigned workers, ThreadStart start)
    : m_workers(std::max(1u, workers)), m_start(std::move(start)) {
    if (!m_start) m_start = [](std::function<void()> body) { return std::thread(std::move(body)); };
}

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
    std::deque<std::function<void()>> here;
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        if (m_threads.size() < m_workers && m_threads.size() < m_tasks.size()) (void)grow();
        // With no worker at all the queue would wait for ever: the caller does the work.
        if (m_threads.empty()) here.swap(m_tasks);
    }
    if (here.empty()) {
        m_wake.notify_one();
        return;
    }
    for (auto& t : here)
        t();
}

void WorkerPool::startAll() {
#ifndef __EMSCRIPTEN__
    std::lock_guard lock(m_mutex);
    while (m_threads.size() < m_workers && grow()) {
    }
#endif
}

bool WorkerPool::grow() {
    if (m_refused) return false;
    try {
        m_threads.push_back(m_start([this] { run(); }));
        return true;
    } catch (const std::system_error& e) {
        m_refused = true;
        ENGINE_LOGW("WorkerPool", "no worker thread (%s): work runs on the calling thread", e.what());
        return false;
    }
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
