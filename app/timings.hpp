// What `story --timings` says about its speed, on stdout as it happens, one line each:
//   timings: first frame shown at 143.2 ms
//   timings: scene "1" shown 61.5 ms after the frame that loaded it began
//   timings: scene "home": 212 frames, the longest 23.4 ms (frame 3)
// The first counts from the program's start (its static initialisation, right after the dynamic
// linker) to the end of the first drawn frame: its buffer swap in a window, its drawing done
// headless. A scene load runs at the end of the frame that asked for it, so its line counts from
// that frame's start to the end of the new scene's first frame. A frame's wall time is its step
// and its presenting, without the wait before it that paces the frames; each scene's line, said
// when the next scene replaces it or the program ends, holds its longest frame (the program's
// first frame, counted above, left out). Only drawn frames count.
#pragma once

#include <chrono>
#include <string>

#include "engine/core/world.hpp"

namespace story {

class FrameTimings {
public:
    explicit FrameTimings(engine::World& world);
    /// A frame begins (after the pacing wait).
    void frameStarts();
    /// The frame is on the screen; `drawn` false for a headless frame that was not drawn.
    void frameShown(bool drawn);
    /// Says the last scene's line.
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    static double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
    void sayScene();

    engine::World& world_;
    Clock::time_point frameStart_;
    long shown_ = 0;  // drawn frames so far
    long loadsSeen_ = 0;
    bool loadPending_ = false;  // a load ran at the end of the last frame
    Clock::time_point loadFrameStart_;
    std::string scene_;  // the scene the frames are counted for
    long sceneFrames_ = 0;
    double longest_ = 0;
    long longestAt_ = 0;  // its frame number within the scene, from 1
    bool finished_ = false;
};

}  // namespace story
