// The frame clock: frame time, total time, frame count and the target frame
// rate. On the virtual clock (headless runs and tests) every frame lasts
// exactly 1 / target frame rate seconds.
#pragma once

namespace engine {

/// Frame times are floats summed up, so "a duration has passed" allows for their rounding: without
/// some slack, 0.1 s at 50 fps would take 6 frames.
inline constexpr double kTimeSlack = 1e-4;

class FrameClock {
public:
    /// Seconds since the last frame.
    float deltaTime() const { return deltaTime_; }
    /// Seconds since the clock started, at the start of this frame.
    double time() const { return time_; }
    long frameCount() const { return frameCount_; }

    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : 60; }
    /// The length of one frame at the target rate.
    float targetFrameTime() const { return 1.0f / static_cast<float>(targetFrameRate_); }

    bool isVirtual() const { return virtual_; }
    void setVirtual(bool v) { virtual_ = v; }

    /// Starts a new frame that lasted `seconds` (ignored on the virtual clock).
    void advance(double seconds) {
        deltaTime_ = virtual_ ? targetFrameTime() : static_cast<float>(seconds);
        time_ += deltaTime_;
        ++frameCount_;
    }

private:
    float deltaTime_ = 0;
    double time_ = 0;
    long frameCount_ = 0;
    int targetFrameRate_ = 60;
    bool virtual_ = true;
};

}  // namespace engine
