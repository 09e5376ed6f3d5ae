// Tweens: one float animated from a start to an end value over a duration, along an easing curve.
//
//   tween(this, 0.f, 1.f, 1.0f).ease(Ease::InQuart).delay(0.5f)
//       .onUpdate([=](float v) { ... }).onComplete([=] { ... });
//
// Timing, on the world's frame clock, in the Tweens phase of World::step() (tests rely on it):
// - a tween started during frame N or between frames N and N+1 (also from inside another tween's
//   update or completion action) first updates in frame N+1;
// - each frame its elapsed time grows by the frame time and the update gets
//   from + (to - from) * ease(elapsed / duration);
// - in the frame where elapsed reaches the duration (within 0.1 ms) the update gets exactly `to`
//   and the completion runs right after it, in the same frame; a zero duration therefore means one
//   update with `to` and the completion, both in the first frame;
// - with a delay, elapsed starts at -delay and nothing is called until the delay has passed.
// A tween belongs to an owner (a node, a component or any other engine object) and dies with it: it
// never updates or completes once the owner, or a node above it, is destroyed or marked for
// destruction. A null owner gives a tween that never runs. Deactivating the owner does not stop it.
// Not here: looping, pausing, or animating properties by itself (the update action does that).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/script/easing.hpp"

namespace engine {

/// Names one tween of the current world; reads as not running once the tween has ended.
class TweenHandle {
public:
    TweenHandle() = default;
    /// Started and not yet completed, cancelled or dead with its owner (waiting out a delay counts).
    bool running() const;
    /// Stops it where it is: no further update, no completion.
    void cancel();

private:
    friend class TweenService;
    TweenHandle(uint32_t slot, uint64_t serial) : slot_(slot), serial_(serial) {}
    uint32_t slot_ = 0;
    uint64_t serial_ = 0;
};

/// Sets up a tween that was just started; meant for the statement that starts it.
class TweenBuilder {
public:
    TweenBuilder& ease(Ease curve);
    TweenBuilder& delay(float seconds);
    TweenBuilder& onUpdate(std::function<void(float)> action);
    TweenBuilder& onComplete(std::function<void()> action);
    TweenHandle handle() const { return handle_; }
    operator TweenHandle() const { return handle_; }

private:
    friend TweenBuilder tween(Object* owner, float from, float to, float seconds);
    explicit TweenBuilder(TweenHandle h) : handle_(h) {}
    TweenHandle handle_;
};

/// Starts a tween of the current world; see the timing rules above.
TweenBuilder tween(Object* owner, float from, float to, float seconds);
/// Cancels every tween that `owner` owns.
void cancelTweens(Object* owner);

/// Runs the tweens of one world in FramePhase::Tweens. Story code uses tween() instead.
class TweenService : public WorldService {
public:
    explicit TweenService(World& world);
    ~TweenService() override;

    /// Tweens that will still update (waiting out a delay counts).
    size_t runningCount() const;

private:
    friend class TweenBuilder;
    friend class TweenHandle;
    friend TweenBuilder tween(Object*, float, float, float);
    friend void cancelTweens(Object*);

    struct Slot {
        uint64_t serial = 0;  // 0 while the slot is free
        bool alive = false;
        bool delaying = false;
        Ref<Object> owner;
        Node* ownerNode = nullptr;  // the owner's node, read only while the owner exists
        float from = 0, to = 0, duration = 0;
        double elapsed = 0;
        long startFrame = 0;
        Ease curve = Ease::Linear;
        std::function<void(float)> update;
        std::function<void()> complete;
    };

    static TweenService* find();
    Slot* slot(const TweenHandle& h);
    TweenHandle start(Object* owner, float from, float to, float seconds);
    static bool ownerGone(const Slot& s);
    void tick();
    void reap();

    World& world_;
    std::deque<Slot> slots_;  // a deque, so actions may start tweens while a slot's action runs
    std::vector<uint32_t> active_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> reaped_;
};

}  // namespace engine
