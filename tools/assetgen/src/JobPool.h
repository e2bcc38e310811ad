// JobPool: runs independent jobs on a fixed number of worker threads and reports failures.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace assetgen {

class JobPool {
public:
    /// A job returns an empty string on success, else a one-line description of the failure.
    using Job = std::function<std::string()>;

    explicit JobPool(unsigned workers);
    void add(Job job);
    /// Runs every job added so far; returns the failure messages in the order the jobs were added.
    [[nodiscard]] std::vector<std::string> runAll();

private:
    unsigned m_workers;
    std::vector<Job> m_jobs;
};

} // namespace assetgen
