// The cost of one rendered frame at 1080 x 1920: a page of 20 images (five sprites, as a page's art
// would share a few) and a text label on a scaled canvas, drawn by a main camera into its target and
// copied to the screen, with and without one full-screen effect. Budget: under 4 ms of CPU time per
// frame (Release). The GL is waited for after each frame so work cannot pile up between frames; on
// llvmpipe the rasterising runs on other threads and shows in the wall time only.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/bench_page.hpp"
#include "engine/core/core.hpp"
#include "engine/platform/offscreen_context.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render.hpp"
#include "engine/render/text_label.hpp"

using namespace engine;

namespace {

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
        benchpage::buildPage(world);

        benchpage::timeFrames(state, world);
    }
}

}  // namespace

BENCHMARK(pageFrame)->Arg(0)->Arg(1)->ArgName("effect")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
