// The cost of one frame at 1080 x 1920 with the story's three heaviest camera effects on at once,
// as chapter moments stack them: the colour glow, the movie blur and the rain, over a page of 20
// images and a label. Reports the CPU time the program spends per frame (budget 4 ms, Release)
// and the wall time with the GL waited for after each frame; on a software rasteriser the wall
// time is the rasteriser's, not the program's.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/platform/offscreen_context.hpp"
#include "engine/render/gpu.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text_label.hpp"
#include "game/effects/lumora_atmosphere_rain.hpp"
#include "game/effects/lumora_blur_movie.hpp"
#include "game/effects/lumora_glow_glow_color.hpp"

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

void buildPage(World& world) {
    Node* canvasNode = world.createNode("Canvas");
    canvasNode->makeRect();
    canvasNode->addComponent<CanvasScaler>()->referenceResolution = {640, 1024};
    canvasNode->addComponent<Canvas>();
    Texture* sprites[5];
    for (int i = 0; i < 5; ++i) sprites[i] = makeSprite(i);
    for (int i = 0; i < 20; ++i) {
        Node* n = canvasNode->addChild("Image" + std::to_string(i));
        n->setAnchoredPosition({-240.0f + 120.0f * static_cast<float>(i % 5), -360.0f + 160.0f * (i / 5)});
        n->setSize({110, 150});
        auto* image = n->addComponent<Image>();
        image->sprite = sprites[i / 4];
    }
    Node* labelNode = canvasNode->addChild("Label");
    labelNode->setAnchoredPosition({0, 400});
    labelNode->setSize({560, 160});
    auto* label = labelNode->addComponent<TextLabel>();
    label->text = "every morning the same bench,\nthe same sun";
    label->fontSize = 40;
}

// Arg 0: no effect; 1: glow, movie blur and rain together.
void effectsFrame(benchmark::State& state) {
    Assets::setRoot(STORY_BUILD_ASSETS_DIR);
    OffscreenContext context(1080, 1920);
    if (!context.ok()) {
        state.SkipWithError(context.error().c_str());
        return;
    }
    {
        World world;
        Node* camNode = world.createNode("Main Camera");
        camNode->addComponent<Camera>()->isMain = true;
        buildPage(world);
        if (state.range(0)) {
            auto* glow = camNode->addComponent<story::Lumora_Glow_Glow_Color>();
            glow->Amount = 1.5f;
            camNode->addComponent<story::Lumora_Blur_Movie>()->setRadius(150);
            auto* rain = camNode->addComponent<story::Lumora_Atmosphere_Rain>();
            world.step();
            rain->setFade(0.56f);
        }
        world.step();  // shaders, atlas and render targets are made in the first frames
        gpu::finish();
        for (auto _ : state) {
            world.step();
            gpu::finish();
        }
        state.counters["draws"] = gpu::lastFrameStats().drawCalls;
    }
}

}  // namespace

BENCHMARK(effectsFrame)->Arg(0)->Arg(1)->ArgName("glow_blur_rain")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
