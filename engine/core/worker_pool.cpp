/*
 * Runs queued jobs on a few worker threads, or on the calling thread when built without them.
 * submit() queues a Task; a worker, runOneQueued() or the task's own wait() claims it through
 * begin(), whose step from Queued to Running under the task's mutex lets just one of them win. The
 * winner calls finish(), which runs the job outside the lock. A task claimed by wait() or
 * cancelled stays in the queue until takeQueued() pops and skips it.
 */
#include "engine/core/worker_pool.hpp"

#include <algorithm>

namespace engine {

bool Task::done() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_ == State::Done;
}

bool Task::begin() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Queued) return false;
    state_ = State::Running;
    return true;
}

void Task::finish() {
    work_();
    // The job's captures go on the thread that ran it, before anybody is told: whoever waits may
    // then take the data they filled in without racing their destruction.
    work_ = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = State::Done;
#ifdef STORY_WORKER_THREADS
    finished_.notify_all();
#endif
}

bool Task::wait() {
    if (begin()) {
        finish();
        return true;
    }
    std::unique_lock<std::mutex> lock(mutex_);
#ifdef STORY_WORKER_THREADS
    // The predicate also covers a job that finished before this wait began, whose notification has
    // already passed.
    finished_.wait(lock, [this] { return state_ == State::Done || state_ == State::Cancelled; });
#endif
    return state_ == State::Done;
}

bool Task::cancel() {
    // Declared before the lock and so destroyed after it: the job's captures are freed with the
    // mutex released.
    std::function<void()> dropped;
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Queued) return state_ == State::Cancelled;
    state_ = State::Cancelled;
    dropped = std::move(work_);
#ifdef STORY_WORKER_THREADS
    finished_.notify_all();
#endif
    return true;
}

WorkerPool::WorkerPool(int threads) : threadCount_(threads) {
#ifndef STORY_WORKER_THREADS
    threadCount_ = 0;
#endif
}

WorkerPool::~WorkerPool() {
#ifdef STORY_WORKER_THREADS
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so a worker that has just tested its predicate cannot miss the
        // wake-up.
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
#endif
}

WorkerPool& WorkerPool::shared() {
#ifdef STORY_WORKER_THREADS
    // hardware_concurrency() may be 0, which gives -1 and is clamped to 1; two cores give 1 and
    // eight give 3.
    static WorkerPool pool(std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 3));
#else
    static WorkerPool pool(0);
#endif
    return pool;
}

std::shared_ptr<Task> WorkerPool::submit(std::function<void()> work) {
    auto task = std::make_shared<Task>(std::move(work));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(task);
#ifdef STORY_WORKER_THREADS
        while (static_cast<int>(workers_.size()) < threadCount_)
            workers_.emplace_back([this] { workerLoop(); });
#endif
    }
#ifdef STORY_WORKER_THREADS
    wake_.notify_one();
#endif
    return task;
}

std::shared_ptr<Task> WorkerPool::takeQueued() {
    std::lock_guard<std::mutex> lock(mutex_);
    while (!queue_.empty()) {
        std::shared_ptr<Task> task = std::move(queue_.front());
        queue_.pop_front();
        // One that was waited for, and so run, or cancelled meanwhile is not ours to run.
        if (task->begin()) return task;
    }
    return nullptr;
}

bool WorkerPool::runOneQueued() {
    std::shared_ptr<Task> task = takeQueued();
    if (!task) return false;
    task->finish();
    return true;
}

void WorkerPool::workerLoop() {
#ifdef STORY_WORKER_THREADS
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping wins over queued work: a job nobody began is left unrun, though whoever
            // holds its Task can still run it through wait().
            if (stopping_) return;
        }
        if (std::shared_ptr<Task> task = takeQueued()) task->finish();
    }
#endif
}

}  // namespace engine
