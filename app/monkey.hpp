// The monkey: seeded random input for the `monkey SECONDS` step of a headless script
// (docs/script.md). It plays a restless reader for a stretch of story time: taps, double taps,
// long presses, short and long drags (straight or bent) and turns of the scroll wheel, at random
// points of the screen with random pauses between them; one seed always gives the same input.
//
// It leaves the story so that the script's next steps still play as the script says:
// - every press lands inside the screen, and never on a node the step names to keep off (a
//   button that would leave what the script plays: deleting the data, starting a chapter);
// - it turns no page: on a page scroller it drags and scrolls as it likes, but a gesture stops
//   short (the pointer is lifted where it is, a scroll is left out) before it could bring the next
//   page within kPageMargin of its place, and a page that was already on its way when the step
//   began (the reader's own drag left it there) is not moved at all;
// - a page it did move is left as the reader's next drag would have found it had nothing
//   happened: the page scroller looks whether a page has arrived every kSettleCheck seconds from
//   the drag that set it moving, so the step runs on (up to that long) until the scroller's
//   checks fall where they would had the drag of the next step set it moving, in that step's
//   second frame (its first move). A page turn after the step is reported in the same frame as
//   without the monkey, and the page's panel starts at the same time;
// - the pointer is up at the end.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"

namespace story {

class Monkey {
public:
    explicit Monkey(uint64_t seed);
    uint64_t seed() const { return seed_; }

    /// Runs one frame of the script's run; `lastOfStep` marks the step's last frame. False once
    /// the run must stop.
    using Frame = std::function<bool(bool lastOfStep)>;
    /// Plays random gestures for `seconds` of story time (at least as many frames as `wait` would
    /// run, see above), pressing none of the nodes in `avoid` while they are active. False once a
    /// frame said stop.
    bool play(engine::World& world, float seconds, const std::vector<engine::Ref<engine::Node>>& avoid,
              const Frame& frame);

    /// The last few gestures, oldest first, one a line: what the monkey did just before a failure.
    std::string recentGestures() const;
    /// How many gestures it has played, and how many of them it stopped short before a page.
    long gestures() const { return gestures_; }
    long stoppedShort() const { return stoppedShort_; }

    /// How close (in the scroller's units) a gesture may bring the next page to its place. More
    /// than the first move of a turn after the step (a swipe across the page in a fifth of a
    /// second moves 90 units a frame at 30 frames a second), so that the check in the frame of
    /// that move finds the page not yet there, as it would without the monkey.
    static constexpr float kPageMargin = 120;

private:
    struct Run;
    uint64_t next();
    /// Uniform in [lo, hi).
    float uniform(float lo, float hi);
    bool chance(float p) { return uniform(0, 1) < p; }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    void note(std::string what);
    /// A point of the screen that no avoided node covers; false after many misses.
    bool pressPoint(const Run& run, engine::Vec2& out);

    bool tap(Run& run);
    bool longPress(Run& run);
    bool drag(Run& run, float minUnits, float maxUnits, float minSeconds, float maxSeconds, bool mayBend);
    bool scroll(Run& run);
    bool pause(Run& run);

    uint64_t seed_;
    uint64_t state_;
    long gestures_ = 0;
    long stoppedShort_ = 0;
    std::deque<std::string> recent_;
};

}  // namespace story
