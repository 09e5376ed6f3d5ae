#include "engine/render/render_service.hpp"

#include <cstdio>

#include "engine/render/camera.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/gpu.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/ui_layout.hpp"

namespace engine {

RenderService::RenderService(World& world) : world_(world) {
    world.addPhaseHook(FramePhase::Render, [this] { renderFrame(); });
}

void RenderService::setDrawEveryFrame(bool every) {
    drawEveryFrame_ = every;
    Texture::setPictureDecoding(every ? PictureDecoding::Ahead : PictureDecoding::WhenDrawn);
}

void RenderService::renderFrame() {
    world_.service<UiLayout>().layoutAll();
    if (!gpu::hasContext()) return;
    bool drawn = drawEveryFrame_ || drawNext_;
    drawNext_ = false;
    if (drawn)
        draw();
    else
        skip();
}

void RenderService::draw() {
    std::vector<Canvas*> canvases = Canvas::rootCanvasesInDrawOrder(world_);
    Camera* mainCamera = Camera::main(world_);
    const std::vector<Camera*> cameras = Camera::allCameras(world_);
    // What no camera covers shows black, not an older frame. A first camera that clears its
    // background covers the whole screen itself: one clear a frame is enough.
    if (cameras.empty() || !cameras.front()->clearBackground) Graphics::clear(nullptr, Color{0, 0, 0, 1});
    bool orphans = false;
    for (Camera* camera : cameras) {
        std::vector<Canvas*> mine;
        for (Canvas* c : canvases) {
            Camera* wanted = c->renderCamera ? c->renderCamera.get() : mainCamera;
            if (wanted == camera) mine.push_back(c);
        }
        camera->render(mine);
    }
    for (Canvas* c : canvases)
        if (!c->renderCamera && !mainCamera) orphans = true;
    if (orphans && !warnedNoMainCamera_) {
        std::fprintf(stderr, "render: canvases wait for a main camera, and there is none\n");
        warnedNoMainCamera_ = true;
    }
    RenderTexture::endFrame(/*keepIdle=*/drawEveryFrame_);
    if (drawEveryFrame_)
        Texture::uploadSomeWaiting(Texture::kUploadAheadBytes);
    else
        Texture::releasePicturesUnusedThisFrame();
    gpu::finishFrameStats();
    ++framesDrawn_;
    // Nothing paces an offscreen surface (a window waits in its buffer swap): without a wait here
    // the GL's queue of frames, and the memory it holds, would grow with every frame.
    if (gpu::surface() == gpu::Surface::Offscreen) gpu::finish();
}

void RenderService::skip() {
    for (Camera* camera : Camera::allCameras(world_)) camera->skipFrame();
    gpu::finishFrameStats();
}

}  // namespace engine
