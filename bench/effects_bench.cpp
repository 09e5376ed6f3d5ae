// The cost of one frame at 1080 x 1920 with the story's three heaviest camera effects on at once,
// as chapter moments stack them: the colour glow, the movie blur and the rain, over a page of 20
// images and a label. Reports the CPU time the program spends per frame (budget 4 ms, Release)
// and the wall time with the GL waited for after each frame; on a software rasteriser the wall
// time is the rasteriser's, not the program's.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_page.hpp"
#include "engine/core/core.hpp"
#include "engine/platform/offscreen_context.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render.hpp"
#include "engine/render/text_label.hpp"
#include "game/effects/lumora_atmosphere_rain.hpp"
#include "game/effects/lumora_blur_movie.hpp"
#include "game/effects/lumora_glow_glow_color.hpp"

using namespace engine;

namespace {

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
        benchpage::buildPage(world);
        if (state.range(0)) {
            auto* glow = camNode->addComponent<story::Lumora_Glow_Glow_Color>();
            glow->Amount = 1.5f;
            camNode->addComponent<story::Lumora_Blur_Movie>()->setRadius(150);
            auto* rain = camNode->addComponent<story::Lumora_Atmosphere_Rain>();
            world.step();
            rain->setFade(0.56f);
        }
        benchpage::timeFrames(state, world);
    }
}

}  // namespace

BENCHMARK(effectsFrame)->Arg(0)->Arg(1)->ArgName("glow_blur_rain")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
