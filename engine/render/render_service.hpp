// Rendering as part of the world's frame: in the render phase it lays the
// UI out (UiLayout::layoutAll), then every enabled camera, in depth order,
// draws the canvases it renders and runs its effect chain into the screen;
// last, the render-target pool takes back the frame's temporaries. The
// first camera that wakes up makes this service; without a GL context it
// only lays out.
#pragma once

#include "engine/core/world.hpp"

namespace engine {

class RenderService : public WorldService {
public:
    explicit RenderService(World& world);
    /// One frame's layout and drawing; the render phase hook calls it.
    void renderFrame();

private:
    World& world_;
    bool warnedNoMainCamera_ = false;
};

}  // namespace engine
