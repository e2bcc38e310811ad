// JobPool: a shared atomic index hands out jobs; results land in per-job slots so the order of
// messages does not depend on scheduling.
#include "JobPool.h"

#include <atomic>
#include <exception>
#include <thread>

namespace assetgen {

JobPool::JobPool(unsigned workers) : m_workers(workers == 0 ? 1 : workers) {}

void JobPool::add(Job job) {
    m_jobs.push_back(std::move(job));
}

std::vector<std::string> JobPool::runAll() {
    std::vector<std::string> results(m_jobs.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < m_jobs.size(); i = next++) {
            try {
                results[i] = m_jobs[i]();
            } catch (const std::exception& e) {
                results[i] = std::string("job failed: ") + e.what();
            }
        }
    };
    std::vector<std::thread> threads;
    const unsigned count = std::min<unsigned>(m_workers, static_cast<unsigned>(m_jobs.size()));
    for (unsigned t = 0; t < count; ++t)
        threads.emplace_back(worker);
    for (auto& t : threads)
        t.join();
    m_jobs.clear();
    std::vector<std::string> failures;
    for (auto& r : results)
        if (!r.empty()) failures.push_back(std::move(r));
    return failures;
}

} // namespace assetgen
