// Routines: story steps written as C++20 coroutines, with explicit waits between them.
//
//   Routine Intro::fadeIn() {
//       co_await wait(1.7f);
//       label->setVisible(true);
//       co_await nextFrame();
//       co_await fadeOut();          // another routine, run as a step of this one
//   }
//   startRoutine(this, fadeIn());    // in a component; keep the handle to stop it early
//
// Timing, on the world's frame clock (tests rely on it):
// - a routine runs synchronously inside startRoutine() until its first wait;
// - `co_await wait(s)` awaited in frame N resumes in FramePhase::Routines of the first frame after N
//   whose clock time is at least s seconds (less 0.1 ms for float rounding) past frame N's: 0.1 s at
//   30 fps is exactly 3 frames; a wait of zero or less, and `co_await nextFrame()`, resume in N+1;
//   "frame N" is the last frame run when the routine waits between frames.
// Lifetime: a routine stops when its owner is destroyed (or marked for it, also through a node
// above it), when the owner's node becomes inactive in the hierarchy, or by stop()/stopRoutines().
// Stopping destroys the coroutine frame: nothing after the pending wait runs, and its locals are
// destroyed. A routine that stops itself or its owner while running stops at its next wait.
// Disabling the owner component does not stop it. Starting a routine on a component whose node is
// inactive (or on a null or destroyed one) drops it without running any of it.
// Not here: return values, threads, or exceptions (one escaping a routine ends the program).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <type_traits>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/script/coro.hpp"

namespace engine {

class Component;
class RoutineService;
namespace detail {
struct RoutineEntry;
}

/// The coroutine type of a routine. Made by calling a routine function; runs once started.
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    ~Routine();

    // Awaiting a routine from another one runs it in place; the awaiting one goes on when it ends.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    void await_suspend(Handle awaiting) noexcept;
    void await_resume() const noexcept {}

private:
    friend class RoutineService;
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

struct Routine::promise_type {
    detail::RoutineEntry* entry = nullptr;
    Handle continuation;  // the routine that awaits this one, if any

    Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
};

/// What `co_await wait(s)` and `co_await nextFrame()` suspend on.
struct RoutineWait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes in the first frame at which `seconds` have passed; zero or less means the next frame.
/// A template so that `wait(0)` is an exact match, not a tie with POSIX wait(int*).
template <class Seconds, class = std::enable_if_t<std::is_arithmetic_v<Seconds>>>
RoutineWait wait(Seconds seconds) {
    return {static_cast<double>(seconds)};
}
/// Resumes in the next frame.
inline RoutineWait nextFrame() { return {0}; }

/// The frames that `co_await wait(seconds)` lasts on the virtual clock at `fps`, by the rule above
/// (at least one): for reckoning ahead when something a routine does will have happened.
inline int waitFrames(double seconds, int fps) {
    return std::max(1, static_cast<int>(std::ceil((seconds - kTimeSlack) * fps)));
}

/// Names one routine of the current world; reads as not running once it has ended or been stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool running() const;
    void stop();

private:
    friend class RoutineService;
    RoutineHandle(uint32_t slot, uint64_t serial) : slot_(slot), serial_(serial) {}
    uint32_t slot_ = 0;
    uint64_t serial_ = 0;
};

/// Starts a routine owned by `owner`: it runs at once up to its first wait.
RoutineHandle startRoutine(Component* owner, Routine routine);
/// Stops every routine that `owner` started.
void stopRoutines(Component* owner);

namespace detail {
struct RoutineEntry {
    Routine::Handle top;      // the started routine; destroying it destroys any it awaits
    Routine::Handle current;  // the innermost one, which the next resumption continues
    RoutineService* service = nullptr;
    Ref<Component> owner;
    uint64_t serial = 0;  // 0 once the frame is gone
    long wakeFrame = 0;
    double wakeTime = 0;
    bool running = false;
    bool stopRequested = false;
    bool stepInto = false;  // current just became an awaited routine that has not run yet
};
}  // namespace detail

/// Resumes the routines of one world in FramePhase::Routines. Story code uses startRoutine().
class RoutineService : public WorldService {
public:
    explicit RoutineService(World& world);
    ~RoutineService() override;
    void onNodeDeactivated(Node& node) override;

    /// Routines whose coroutine frames still exist.
    size_t runningCount() const;

private:
    friend struct RoutineWait;
    friend class RoutineHandle;
    friend RoutineHandle startRoutine(Component*, Routine);
    friend void stopRoutines(Component*);

    static RoutineService* find();
    static RoutineHandle startOn(Component* owner, Routine routine);
    detail::RoutineEntry* entry(const RoutineHandle& h);
    RoutineHandle start(Component* owner, Routine::Handle h);
    void stop(detail::RoutineEntry& e);
    void destroyFrame(detail::RoutineEntry& e);
    void drive(detail::RoutineEntry& e);
    static bool ownerGone(const detail::RoutineEntry& e);
    void tick();

    World& world_;
    std::deque<detail::RoutineEntry> entries_;  // a deque: promises point at their entry
    std::vector<uint32_t> active_;
    std::vector<uint32_t> free_;
};

}  // namespace engine
