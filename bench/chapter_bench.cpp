// What chapter one's page frames cost on the software rasteriser at 1080 x 1920: the real scene
// from the build's assets, past its quote, every page at rest (pageAtRest/N) and each turn half
// way between two pages (pageTurning/N: N and N + 1 both showing).
//
// The figure is the CPU time of a frame with the GL waited for, in ms: Mesa's llvmpipe runs on
// LP_NUM_THREADS threads, 0 unless the environment says otherwise, which rasterises on the
// program's own thread, so the whole frame's work lands in one figure that compares with a plain
// program drawing two full screens (the peers' "floor", run with LP_NUM_THREADS=0 as well). Beside
// it, the last frame's counters: draws, blits, clears of the screen and of targets, textures (and
// how many of them were read through mip levels) and how many screens' worth of pixels its draws
// covered. The machine is shared: take medians,
//   build/release/bench/chapter_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/options.hpp"
#include "app/story_app.hpp"
#include "engine/core/core.hpp"
#include "engine/platform/offscreen_context.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/fade_group.hpp"
#include "engine/render/gpu.hpp"
#include "engine/render/render_service.hpp"
#include "game/chapter/page_scroller.hpp"

using namespace engine;

namespace {

constexpr int kWidth = 1080, kHeight = 1920;
constexpr int kFramesTimed = 10;

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The rasteriser on the program's thread, before any context exists.
void rasteriserOnThisThread() {
    if (!std::getenv("LP_NUM_THREADS")) setenv("LP_NUM_THREADS", "0", 1);
}

/// Chapter one, loaded on its own and played without drawing until its pages have faded in.
struct ChapterOne {
    OffscreenContext context{kWidth, kHeight};
    std::unique_ptr<story::StoryApp> app;
    story::PageScroller* scroller = nullptr;

    ChapterOne() {
        if (!context.ok()) return;
        story::Options options;
        options.headless = true;
        options.startScene = "1";
        options.dataDir = (std::filesystem::temp_directory_path() / "story-chapter-bench").string();
        app = std::make_unique<story::StoryApp>(options);
        if (!app->loadStartScene()) return;
        World& world = app->world();
        world.service<RenderService>().setDrawEveryFrame(false);
        Node* stage = world.findPath("Canvas/stage");
        // The spoken quote, then the song: the pages fade in.
        for (int i = 0; i < 60 * 20 && stage; ++i) {
            world.step();
            auto* fade = stage->getComponent<FadeGroup>();
            if (fade && fade->alpha >= 1) break;
        }
        if (Node* pages = world.findPath("Canvas/stage/pages"))
            scroller = pages->getComponent<story::PageScroller>();
    }

    bool ok(benchmark::State& state) {
        if (!context.ok())
            state.SkipWithError(context.error().c_str());
        else if (!scroller)
            state.SkipWithError("chapter one did not start");
        return context.ok() && scroller;
    }

    /// Turns to page `index` and lets it settle, drawing nothing, and waits out a screen effect
    /// that the page starts (page 2's steam clears in four seconds).
    void restOn(int index) {
        World& world = app->world();
        scroller->turnTo(index);
        for (int i = 0; i < 60; ++i) world.step();
        for (int i = 0; i < 60 * 6 && effectOn(); ++i) world.step();
    }

    static bool effectOn() {
        Camera* camera = Camera::main();
        if (!camera) return false;
        for (CameraEffect* e : camera->node()->getComponents<CameraEffect>())
            if (e->isActiveAndEnabled()) return true;
        return false;
    }

    /// Puts the content half way between page `index` and the next one.
    void halfWayAfter(int index) {
        restOn(index);
        Node* content = scroller->content.get();
        Vec2 p = content->anchoredPosition();
        p.x = (scroller->pagePosition(index) + scroller->pagePosition(index + 1)) / 2;
        content->setAnchoredPosition(p);
    }

    void time(benchmark::State& state) {
        World& world = app->world();
        world.service<RenderService>().setDrawEveryFrame(true);
        // The first drawn frame uploads the page's pictures and makes its targets.
        for (int i = 0; i < 3; ++i) {
            world.step();
            gpu::finish();
        }
        double ms = 0;
        int frames = 0;
        for (auto _ : state) {
            double start = cpuMs();
            for (int i = 0; i < kFramesTimed; ++i) {
                world.step();
                gpu::finish();
            }
            ms += cpuMs() - start;
            frames += kFramesTimed;
        }
        const gpu::FrameStats& s = gpu::lastFrameStats();
        state.counters["cpu_ms"] = frames ? ms / frames : 0;
        state.counters["draws"] = s.drawCalls;
        state.counters["blits"] = s.blits;
        state.counters["screen_clears"] = s.screenClears;
        state.counters["target_clears"] = s.targetClears;
        state.counters["textures"] = s.textures;
        state.counters["mipmapped"] = s.mipmapped;
        state.counters["screens"] = static_cast<double>(s.pixels) / (kWidth * kHeight);
    }
};

void pageAtRest(benchmark::State& state) {
    rasteriserOnThisThread();
    ChapterOne c;
    if (!c.ok(state)) return;
    c.restOn(static_cast<int>(state.range(0)));
    c.time(state);
}

void pageTurning(benchmark::State& state) {
    rasteriserOnThisThread();
    ChapterOne c;
    if (!c.ok(state)) return;
    c.halfWayAfter(static_cast<int>(state.range(0)));
    c.time(state);
}

}  // namespace

BENCHMARK(pageAtRest)->DenseRange(0, 8)->ArgName("page")->Unit(benchmark::kMillisecond);
BENCHMARK(pageTurning)->DenseRange(0, 7)->ArgName("page")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
