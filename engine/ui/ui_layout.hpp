// The UI layout pass: sizes every canvas from the screen and its scaler, then runs every enabled
// vertical layout group, parents before children. It runs at the start of each frame's input
// phase (so hit tests see current sizes) and the renderer calls layoutAll() again before it
// draws. Made by the first canvas that wakes up; it does nothing else.
#pragma once

#include "engine/core/world.hpp"

namespace engine {

class UiLayout : public WorldService {
public:
    explicit UiLayout(World& world);
    /// Lays out every canvas and layout group of the world, in hierarchy order.
    void layoutAll();

private:
    World& world_;
};

}  // namespace engine
