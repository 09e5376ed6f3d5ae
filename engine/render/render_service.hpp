// Rendering as part of the world's frame: in the render phase it lays the
// UI out (UiLayout::layoutAll), then every enabled camera, in depth order,
// draws the canvases it renders and runs its effect chain into the screen;
// last, the render-target pool takes back the frame's temporaries. The
// first camera that wakes up makes this service; without a GL context it
// only lays out.
//
// A window draws every frame. A headless run may draw only the frames that
// somebody reads (a screenshot): the layout and every other part of the
// frame run as always, cameras skip their drawing and their effects keep
// their state (CameraEffect::onFrameNotDrawn). So that many frames between
// two drawn ones cost no memory, pictures are then decoded when first drawn
// and handed back when a drawn frame does not use them (Texture).
//   world.service<RenderService>().setDrawEveryFrame(false);
//   render.drawNextFrame();  // the frame a screenshot will read
#pragma once

#include "engine/core/world.hpp"

namespace engine {

class RenderService : public WorldService {
public:
    explicit RenderService(World& world);
    /// One frame's layout and drawing; the render phase hook calls it.
    void renderFrame();

    /// On (the default): every frame is drawn. Off: only the frames asked for with drawNextFrame().
    void setDrawEveryFrame(bool every);
    bool drawsEveryFrame() const { return drawEveryFrame_; }
    /// The next frame is drawn even when not every frame is.
    void drawNextFrame() { drawNext_ = true; }
    /// Frames drawn so far (with a GL context).
    long framesDrawn() const { return framesDrawn_; }

private:
    void draw();
    void skip();

    World& world_;
    bool warnedNoMainCamera_ = false;
    bool drawEveryFrame_ = true;
    bool drawNext_ = false;
    long framesDrawn_ = 0;
};

}  // namespace engine
