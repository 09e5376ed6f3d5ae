#include "app/timings.hpp"

#include <cstdio>

namespace story {
namespace {

// As early as a program of ours can note the time: while the executable's statics are made.
const std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();

}  // namespace

FrameTimings::FrameTimings(engine::World& world)
    : world_(world), loadsSeen_(world.sceneLoads()), scene_(world.sceneName()) {}

void FrameTimings::frameStarts() {
    frameStart_ = Clock::now();
    // Loads before the first frame are the start's: counted in the first frame's line.
    if (shown_ == 0) {
        loadsSeen_ = world_.sceneLoads();
        scene_ = world_.sceneName();
    }
}

void FrameTimings::frameShown(bool drawn) {
    const Clock::time_point now = Clock::now();
    // A load at the end of this frame: what follows is the new scene's.
    const bool loadedNow = world_.sceneLoads() != loadsSeen_;
    loadsSeen_ = world_.sceneLoads();
    if (drawn) {
        ++shown_;
        const double wall = ms(now - frameStart_);
        if (shown_ == 1) {
            std::printf("timings: first frame shown at %.1f ms\n", ms(now - programStart));
        } else {
            if (loadPending_)
                std::printf("timings: scene \"%s\" shown %.1f ms after the frame that loaded it began\n",
                            scene_.c_str(), ms(now - loadFrameStart_));
            ++sceneFrames_;
            if (wall > longest_) {
                longest_ = wall;
                longestAt_ = sceneFrames_;
            }
        }
        std::fflush(stdout);
    }
    // A load whose scene's first frame was not drawn (headless) is not timed.
    loadPending_ = false;
    if (loadedNow) {
        sayScene();
        scene_ = world_.sceneName();
        sceneFrames_ = 0;
        longest_ = 0;
        longestAt_ = 0;
        loadPending_ = true;
        loadFrameStart_ = frameStart_;
    }
}

void FrameTimings::sayScene() {
    if (sceneFrames_ == 0) return;
    std::printf("timings: scene \"%s\": %ld frames, the longest %.1f ms (frame %ld)\n", scene_.c_str(),
                sceneFrames_, longest_, longestAt_);
    std::fflush(stdout);
}

void FrameTimings::finish() {
    if (finished_) return;
    finished_ = true;
    sayScene();
}

}  // namespace story
