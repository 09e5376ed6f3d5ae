// The screen the story is shown on: its size in pixels. The platform sets it
// (the window's drawable size, or --size in headless runs).
#pragma once

namespace engine {

class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    static void setSize(int w, int h) {
        width_ = w > 0 ? w : 1;
        height_ = h > 0 ? h : 1;
    }
    /// Width divided by height.
    static float aspect() { return static_cast<float>(width_) / static_cast<float>(height_); }

private:
    static inline int width_ = 1080;
    static inline int height_ = 1920;
};

}  // namespace engine
