// The worker pool when the system has no thread to give: the work still gets done, on the caller's thread,
// and the pool says so once. Started all at once, it makes no thread later.
#include "log_counter.h"

#include "engine/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

using engine::WorkerPool;

namespace {
// Thread creation fails the way it does under a tight address-space limit.
std::thread noThread(std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}
} // namespace

TEST(WorkerPool, WithoutThreadsTheWorkRunsOnTheCallersThreadInOrder) {
    testing_support::LogCounter warned("no worker thread");
    std::vector<int> done;
    std::vector<std::thread::id> where;
    {
        WorkerPool pool(3, noThread);
        for (int i = 0; i < 5; ++i)
            pool.post([&, i] {
                done.push_back(i);
                where.push_back(std::this_thread::get_id());
            });
        EXPECT_EQ(done, (std::vector<int>{0, 1, 2, 3, 4})) << "each task ran when it was posted";
    }
    for (auto id : where)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(warned.count(), 1) << "one line, not one a task";
}

TEST(WorkerPool, AFailedSecondThreadLeavesTheWorkToTheFirst) {
    std::atomic<int> started{0};
    auto once = [&](std::function<void()> body) {
        if (started++ > 0) return noThread(std::move(body));
        return std::thread(std::move(body));
    };
    std::atomic<int> done{0};
    std::atomic<bool> release{false};
    {
        WorkerPool pool(3, once);
        // The first task holds its worker until everything is queued, so the queue outgrows one worker
        // and the pool asks for another whatever the scheduler does.
        pool.post([&] {
            while (!release)
                std::this_thread::yield();
            ++done;
        });
        for (int i = 1; i < 20; ++i)
            pool.post([&] { ++done; });
        release = true;
    } // the destructor finishes the queue
    EXPECT_EQ(done.load(), 20);
    EXPECT_GE(started.load(), 2) << "the pool did try to grow";
}

TEST(WorkerPool, StartedAllAtOnceItMakesNoThreadForLaterWork) {
    std::atomic<int> started{0};
    auto counted = [&](std::function<void()> body) {
        ++started;
        return std::thread(std::move(body));
    };
    std::atomic<int> done{0};
    {
        WorkerPool pool(3, counted);
        pool.startAll();
        EXPECT_EQ(started.load(), 3);
        pool.startAll(); // a second call has nothing left to start
        for (int i = 0; i < 10; ++i)
            pool.post([&] { ++done; });
        EXPECT_EQ(started.load(), 3);
    }
    EXPECT_EQ(done.load(), 10);
}
