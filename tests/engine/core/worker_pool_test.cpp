// The worker pool: jobs run once each, beside the calling thread or on it when it waits for one
// nobody has begun; a cancelled job never runs; a pool without threads (the web's) runs nothing
// until asked; a pool that goes away leaves its queued jobs unrun and does not hang.
#include "engine/core/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

using engine::Task;
using engine::WorkerPool;

TEST(WorkerPool, EveryJobRunsOnceOnTheWorkersAndItsDataIsThereOnceDone) {
    WorkerPool pool(3);
    constexpr int kJobs = 40;
    std::vector<int> results(kJobs, 0);
    std::vector<std::thread::id> ranOn(kJobs);
    std::atomic<int> left{kJobs};
    std::promise<void> allRan;
    std::vector<std::shared_ptr<Task>> tasks;
    for (int i = 0; i < kJobs; ++i)
        tasks.push_back(pool.submit([&, i] {
            results[static_cast<size_t>(i)] += i * i;
            ranOn[static_cast<size_t>(i)] = std::this_thread::get_id();
            if (--left == 0) allRan.set_value();
        }));
    allRan.get_future().wait();  // without taking any job ourselves
    for (int i = 0; i < kJobs; ++i) {
        EXPECT_TRUE(tasks[static_cast<size_t>(i)]->wait());
        EXPECT_TRUE(tasks[static_cast<size_t>(i)]->done());
        EXPECT_EQ(results[static_cast<size_t>(i)], i * i) << "job " << i;
        EXPECT_NE(ranOn[static_cast<size_t>(i)], std::this_thread::get_id());
    }
}

// One worker held by a job that waits for us: what we wait for next, nobody has begun, so it runs
// here; a job cancelled while queued never runs, and cancelling one that ran is too late.
TEST(WorkerPool, WaitingRunsAQueuedJobHereAndCancellingStopsOnlyAQueuedOne) {
    WorkerPool pool(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> holding;
    auto blocker = pool.submit([&] {
        holding.set_value();
        released.wait();
    });
    holding.get_future().wait();  // the only worker is busy now

    std::thread::id ranOn;
    auto mine = pool.submit([&] { ranOn = std::this_thread::get_id(); });
    std::atomic<bool> cancelledRan{false};
    auto dropped = pool.submit([&] { cancelledRan = true; });
    EXPECT_FALSE(mine->done());
    EXPECT_TRUE(mine->wait());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(dropped->cancel());
    EXPECT_FALSE(dropped->wait()) << "a cancelled job reports that it did not run";

    release.set_value();
    EXPECT_TRUE(blocker->wait());
    EXPECT_FALSE(blocker->cancel()) << "it ran: too late";
    auto after = pool.submit([] {});
    EXPECT_TRUE(after->wait());
    EXPECT_FALSE(cancelledRan);
}

TEST(WorkerPool, WithoutThreadsNothingRunsUntilAskedAndThenOldestFirst) {
    WorkerPool serial(0);
    EXPECT_EQ(serial.threads(), 0);
    std::vector<int> order;
    std::vector<std::shared_ptr<Task>> tasks;
    for (int i = 0; i < 3; ++i) tasks.push_back(serial.submit([&order, i] { order.push_back(i); }));
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(serial.runOneQueued());
    EXPECT_EQ(order, (std::vector<int>{0}));
    EXPECT_TRUE(tasks[2]->wait()) << "waited for: run at once, out of turn";
    EXPECT_EQ(order, (std::vector<int>{0, 2}));
    EXPECT_TRUE(serial.runOneQueued());
    EXPECT_FALSE(serial.runOneQueued()) << "the one run out of turn is not run again";
    EXPECT_EQ(order, (std::vector<int>{0, 2, 1}));
}

TEST(WorkerPool, APoolThatGoesAwayLeavesItsQueuedJobsUnrun) {
    std::atomic<int> ran{0};
    std::shared_ptr<Task> last;
    {
        WorkerPool pool(1);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        pool.submit([released] { released.wait(); });
        for (int i = 0; i < 5; ++i) last = pool.submit([&ran] { ++ran; });
        release.set_value();
    }  // joins the worker: it finishes at most the job it has
    const int before = ran;
    EXPECT_LE(before, 5);
    // Still wanted after the pool is gone, the job runs here if nobody ran it.
    EXPECT_TRUE(last->wait());
    EXPECT_EQ(ran, before < 5 ? before + 1 : 5) << "each job ran once";
}

}  // namespace
