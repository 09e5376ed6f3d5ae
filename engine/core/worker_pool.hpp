// Work beside the story's thread: a few worker threads take jobs that touch only bytes (decoding a
// picture from its file) so that the main thread does not wait for them. A job must not touch
// the world, any engine object or the GL: it fills in data of its own, which the main thread
// takes once the task says it is done.
//   auto task = WorkerPool::shared().submit([job] { job->decode(); });
//   if (task->done()) use(job);   // never blocks
//   task->wait();                 // runs it here if no worker has begun it, else waits for it
// A build without threads (the web) starts none: a job runs on the main thread when its result is
// waited for or when the main thread gives queued work a turn (runOneQueued()), so the same code
// spreads the work over frames instead.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define STORY_WORKER_THREADS 1
#include <condition_variable>
#include <thread>
#endif

namespace engine {

class Task {
public:
    explicit Task(std::function<void()> work) : work_(std::move(work)) {}
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    /// Whether the job has run (never blocks). Its data may be read once this says so.
    bool done() const;
    /// Returns once the job has run: runs it on this thread if nobody has begun it (false when it
    /// was cancelled first).
    bool wait();
    /// A job nobody has begun never runs; one that runs goes on. Whether it was stopped in time.
    bool cancel();

private:
    friend class WorkerPool;
    enum class State { Queued, Running, Done, Cancelled };
    /// Takes the job for the calling thread if it is still queued.
    bool begin();
    void finish();

    std::function<void()> work_;
    mutable std::mutex mutex_;
    State state_ = State::Queued;
#ifdef STORY_WORKER_THREADS
    std::condition_variable finished_;
#endif
};

class WorkerPool {
public:
    /// `threads` workers (none in a build without threads); started with the first job.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /// The pool the engine's own jobs go to: a small one, from one worker on a two-core machine to
    /// three where there are more cores, for a rasteriser and the story share them too.
    static WorkerPool& shared();

    /// Queues a job; workers take the oldest first.
    std::shared_ptr<Task> submit(std::function<void()> work);
    /// Runs the oldest job nobody has begun on this thread; false when none waits.
    bool runOneQueued();
    /// How many worker threads it runs (0: every job runs on the main thread).
    int threads() const { return threadCount_; }

private:
    std::shared_ptr<Task> takeQueued();
    void workerLoop();

    int threadCount_;
    std::mutex mutex_;
    std::deque<std::shared_ptr<Task>> queue_;
#ifdef STORY_WORKER_THREADS
    bool stopping_ = false;
    std::condition_variable wake_;
    std::vector<std::thread> workers_;
#endif
};

}  // namespace engine
