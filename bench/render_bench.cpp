// The cost of one rendered frame at 1080 x 1920: a page of 20 images (five sprites, as a page's art
// would share a few) and a text label on a scaled canvas, drawn by a main camera into its target and
// copied to the screen, with and without one full-screen effect. Budget: under 4 ms of CPU time per
// frame (Release). The GL is waited for after each frame so work cannot pile up between frames; on
// llvmpipe the rasterising runs on other threads and shows in the wall time only.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/platform/offscreen_context.hpp"
#include "engine/render/gpu.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text_label.hpp"

using namespace engine;

namespace {

Texture* makeSprite(int index) {
    std::vector<uint8_t> px(256 * 256 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<uint8_t>(40 * index);
        px[i + 1] = static_cast<uint8_t>(i / 1024);
        px[i + 2] = 200;
        px[i + 3] = 255;
    }
    return Texture::fromPixels(256, 256, px.data());
}

class PageEffect : public CameraEffect {
public:
    Material* material = nullptr;
    void onRenderImage(RenderTexture& source, RenderTexture* destination) override {
        Graphics::blit(&source, destination, material);
    }
};

void pageFrame(benchmark::State& state) {
    Assets::setRoot(STORY_ASSETS_DIR);
    OffscreenContext context(1080, 1920);
    if (!context.ok()) {
        state.SkipWithError(context.error().c_str());
        return;
    }
    {
        World world;
        Node* camNode = world.createNode("Main Camera");
        auto* camera = camNode->addComponent<Camera>();
        camera->isMain = true;
        if (state.range(0)) {
            auto* effect = camNode->addComponent<PageEffect>();
            effect->material = Material::create("Engine/Default");
        }
        Node* canvasNode = world.createNode("Canvas");
        canvasNode->makeRect();
        auto* scaler = canvasNode->addComponent<CanvasScaler>();
        scaler->referenceResolution = {640, 1024};
        canvasNode->addComponent<Canvas>();
        Texture* sprites[5];
        for (int i = 0; i < 5; ++i) sprites[i] = makeSprite(i);
        for (int i = 0; i < 20; ++i) {
            Node* n = canvasNode->addChild("Image" + std::to_string(i));
            n->setAnchoredPosition(
                {-240.0f + 120.0f * static_cast<float>(i % 5), -360.0f + 160.0f * (i / 5)});
            n->setSize({110, 150});
            n->setLocalEulerAngles({0, 0, static_cast<float>(i * 7 % 20)});
            auto* image = n->addComponent<Image>();
            image->sprite = sprites[i / 4];  // runs of four share a sprite
            image->color = {1, 1, 1, 0.9f};
        }
        Node* labelNode = canvasNode->addChild("Label");
        labelNode->setAnchoredPosition({0, 400});
        labelNode->setSize({560, 160});
        auto* label = labelNode->addComponent<TextLabel>();
        label->text = "Once upon a time, <color=#ffcc00>a star</color>\nfell into the <size=120%>sea</size>.";
        label->fontSize = 40;

        world.step();  // first frame: shaders, atlas and targets are made here
        gpu::finish();
        for (auto _ : state) {
            world.step();
            gpu::finish();
        }
        state.counters["draws"] = gpu::lastFrameStats().drawCalls;
    }
}

}  // namespace

BENCHMARK(pageFrame)->Arg(0)->Arg(1)->ArgName("effect")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
