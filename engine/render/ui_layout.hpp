// The UI layout pass: sizes every canvas from the screen and its scaler, then runs every enabled
// layout controller (the UI layer's vertical layout group), parents before children. It runs at
// the start of each frame's input phase (so hit tests see current sizes) and the renderer calls
// layoutAll() again before it draws. Made by the first canvas that wakes up; it does nothing else.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/world.hpp"

namespace engine {

/// A component that places its node's children; the layout pass runs it after the canvases.
class LayoutController : public Component {
public:
    /// Places the children now.
    virtual void layout() = 0;
};

class UiLayout : public WorldService {
public:
    explicit UiLayout(World& world);
    /// Lays out every canvas and layout group of the world, in hierarchy order.
    void layoutAll();

private:
    World& world_;
};

}  // namespace engine
