// Cameras and their effect chains. A camera draws the canvases assigned to
// it (Canvas::renderCamera; an empty one means the main camera) into an
// offscreen target of the screen's size, then runs the enabled CameraEffect
// components on its node in component order, each from a source into a
// destination, the last into the screen; without effects the target is
// copied to the screen. Cameras draw in ascending depth. Canvases are in
// screen space: the camera's own node transform is not used.
//   class Fade : public CameraEffect {
//       void onRenderImage(RenderTexture& src, RenderTexture* dst) override {
//           Graphics::blit(&src, dst, material); }
//   };
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Canvas;
class CameraEffect;
class RenderTexture;

class Camera : public Component {
public:
    /// Canvases without a camera of their own are drawn by the main camera.
    bool isMain = false;
    Color background{0, 0, 0, 1};
    /// Off: the camera starts from transparent and composites over what cameras before it drew.
    bool clearBackground = true;
    /// Cameras draw in ascending depth; equal depths keep the order they were enabled in.
    int depth = 0;

    /// The first enabled main camera of the current world (or of `world`), or null.
    static Camera* main();
    static Camera* main(const World& world);
    /// The enabled cameras of the current world (or of `world`), in drawing order.
    static std::vector<Camera*> allCameras();
    static std::vector<Camera*> allCameras(const World& world);

    /// Width over height of what the camera draws (the screen).
    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    /// Draws these canvases and runs the effect chain into the screen. The renderer calls this.
    void render(const std::vector<Canvas*>& canvases);
    /// A frame that is not drawn: each effect that render() would have run keeps its state.
    void skipFrame();

protected:
    void awake() override;
    /// The effects on the camera's node that a frame runs, in component order.
    std::vector<Ref<CameraEffect>> enabledEffects() const;
    void onEnable() override;
    void onDisable() override;
};

class CameraEffect : public Component {
public:
    /// Draws `source` into `destination` (null: the screen). The default copies it unchanged.
    virtual void onRenderImage(RenderTexture& source, RenderTexture* destination);
    /// Runs instead of onRenderImage on a frame that is not drawn (a headless run draws only the
    /// frames it reads). An effect whose drawing advances a state of its own (a clock, a value
    /// it writes for later frames) advances it here, so the next drawn frame looks as it would
    /// have; the default does nothing.
    virtual void onFrameNotDrawn() {}
};

}  // namespace engine
