// What the story's full-screen effects cost at 1080 x 1920, over a page of 20 images and a label.
//
// effectAlone/N: one effect at a time, at the strength the story gives it (N 0 is the page with
// no effect, for reference). Its figure is the rasteriser's CPU time for one frame, in ms: the CPU
// time of the whole process less that of the program's own thread, taken over the frames with
// the GL waited for after each, so every frame's drawing lands inside it. On Mesa's software
// rasteriser that is the cost of the shaders' pixels. The rasteriser runs on LP_NUM_THREADS
// threads (4 unless the environment says otherwise; never 0, which would draw on the program's
// thread and hide the cost), so that runs compare. `raster_ms` is the figure, `budget_ms` the
// budget beside it where the effect has one (0: none), `over` 1 when the figure is above it; a
// table at the end gives each effect's median over the repetitions beside its budget.
//
// effectsFrame/N: the colour glow, the movie blur and the rain at once, as chapter moments stack
// them (N 0: none), with the program's CPU time per frame as the timer (budget 4 ms) and the
// rasteriser's beside it. The machine is shared, so take medians of repetitions:
//   build/release/bench/effects_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_page.hpp"
#include "engine/core/core.hpp"
#include "engine/data/registry.hpp"
#include "engine/platform/offscreen_context.hpp"
#include "engine/render/gpu.hpp"
#include "engine/render/render.hpp"
#include "engine/render/render_types.hpp"
#include "engine/render/shader.hpp"
#include "game/effects/lumora_atmosphere_rain.hpp"
#include "game/effects/lumora_blur_dither_offset.hpp"
#include "game/effects/lumora_blur_movie.hpp"
#include "game/effects/lumora_blur_steam.hpp"
#include "game/effects/lumora_distortion_fisheye.hpp"
#include "game/effects/lumora_glow_glow_color.hpp"
#include "game/effects/lumora_tv_brokenglass.hpp"
#include "game/effects/lumora_tv_vignetting.hpp"
#include "game/effects/vignette.hpp"

using namespace engine;

namespace {

constexpr int kFramesTimed = 6;

// Each case's figure from every run, for the table at the end.
std::map<int, std::vector<double>>& figures() {
    static std::map<int, std::vector<double>> f;
    return f;
}

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The rasteriser's threads, before any context exists.
const char* rasteriserThreads() {
    const char* n = std::getenv("LP_NUM_THREADS");
    if (!n || std::atoi(n) <= 0) setenv("LP_NUM_THREADS", "4", 1);
    return std::getenv("LP_NUM_THREADS");
}

struct EffectCase {
    const char* name;
    // A third of what the effect cost when it took every tap at full size (477, 459 and 252 ms of
    // the rasteriser's CPU, measured on a busy machine), at any strength; 0: none.
    double budgetMs;
    std::function<void(Node* camera)> add;
};

// The strengths are the story's: the movie blur at the home screen's radius, at its default one
// and at two small ones of a fade (together, every size it is drawn at); the steam at its thickest
// and as it clears; the glow as a quote ends and as it begins; the cracks, the vignettes and the
// rain at their fullest; the fish-eye at the drift-apart panel's deepest.
const EffectCase kCases[] = {
    {"none", 0, [](Node*) {}},
    {"Lumora_Blur_Movie radius 500", 159,
     [](Node* cam) { cam->addComponent<story::Lumora_Blur_Movie>()->setRadius(500); }},
    {"Lumora_Blur_Movie radius 150", 159,
     [](Node* cam) { cam->addComponent<story::Lumora_Blur_Movie>()->setRadius(150); }},
    {"Lumora_Blur_Movie radius 20", 159,
     [](Node* cam) { cam->addComponent<story::Lumora_Blur_Movie>()->setRadius(20); }},
    {"Lumora_Blur_Movie radius 6", 159,
     [](Node* cam) { cam->addComponent<story::Lumora_Blur_Movie>()->setRadius(6); }},
    {"Lumora_Blur_Steam radius 0.2", 153,
     [](Node* cam) { cam->addComponent<story::Lumora_Blur_Steam>()->setRadius(0.2f); }},
    {"Lumora_Blur_Steam radius 0.05", 153,
     [](Node* cam) { cam->addComponent<story::Lumora_Blur_Steam>()->setRadius(0.05f); }},
    {"Lumora_Glow_Glow_Color amount 3", 84,
     [](Node* cam) { cam->addComponent<story::Lumora_Glow_Glow_Color>()->setAmountThres(3, 0.151f); }},
    {"Lumora_Glow_Glow_Color amount 0.5", 84,
     [](Node* cam) { cam->addComponent<story::Lumora_Glow_Glow_Color>()->setAmountThres(0.5f, 0.3f); }},
    {"Lumora_Blur_DitherOffset", 0,
     [](Node* cam) {
         cam->addComponent<story::Lumora_Blur_DitherOffset>()->setDistance({40, 20});
     }},
    {"Lumora_Atmosphere_Rain", 0,
     [](Node* cam) { cam->addComponent<story::Lumora_Atmosphere_Rain>()->setFade(0.56f); }},
    {"Lumora_TV_Vignetting", 0,
     [](Node* cam) { cam->addComponent<story::Lumora_TV_Vignetting>()->setVignetting(0.4f); }},
    {"Lumora_TV_BrokenGlass", 0,
     [](Node* cam) {
         auto* glass = cam->addComponent<story::Lumora_TV_BrokenGlass>();
         glass->setSmall(28.2f);
         glass->setMed(35.3f);
         glass->setHigh(5.1f);
         glass->setBig(51);
     }},
    {"Lumora_Distortion_FishEye", 0,
     [](Node* cam) { cam->addComponent<story::Lumora_Distortion_FishEye>()->setDistort(0.763f); }},
    {"Vignette", 0,
     [](Node* cam) {
         auto* v = cam->addComponent<story::Vignette>();
         v->setEnabled(false);
         v->setShader(Shader::find("Vignette"));
         v->setEnabled(true);
         v->set(0.5f, 2);
     }},
};

/// Runs `frames` frames of `world` with the GL waited for after each, and gives the rasteriser's
/// CPU time over them, in seconds.
double rasteriserSeconds(World& world, int frames) {
    double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    double own = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < frames; ++i) {
        world.step();
        gpu::finish();
    }
    return (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) - (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - own);
}

/// A context and a world with the page and the camera, the resources the effects ask for loaded
/// as the story loads them (their textures too).
struct BenchWorld {
    OffscreenContext context{1080, 1920};
    World world;
    Node* camera = nullptr;
    BenchWorld() {
        Assets::setRoot(STORY_BUILD_ASSETS_DIR);
        static bool registered = false;
        if (!registered) {
            registerRenderTypes(registry());
            registered = true;
        }
        camera = world.createNode("Main Camera");
        camera->addComponent<Camera>()->isMain = true;
        benchpage::buildPage(world);
    }
};

void effectAlone(benchmark::State& state) {
    const char* threads = rasteriserThreads();
    const EffectCase& c = kCases[state.range(0)];
    state.SetLabel(std::string(c.name) + " (LP_NUM_THREADS=" + threads + ")");
    BenchWorld b;
    if (!b.context.ok()) {
        state.SkipWithError(b.context.error().c_str());
        return;
    }
    c.add(b.camera);
    // The first frame makes shaders, the glyph atlas and render targets; the second is the first
    // like the ones after it (the glow's doubled amount).
    rasteriserSeconds(b.world, 2);
    double seconds = 0;
    int frames = 0;
    for (auto _ : state) {
        seconds += rasteriserSeconds(b.world, kFramesTimed);
        frames += kFramesTimed;
    }
    double ms = frames ? seconds * 1000 / frames : 0;
    figures()[static_cast<int>(state.range(0))].push_back(ms);
    state.counters["raster_ms"] = ms;
    state.counters["budget_ms"] = c.budgetMs;
    state.counters["over"] = c.budgetMs > 0 && ms > c.budgetMs ? 1 : 0;
}

// Arg 0: no effect; 1: glow, movie blur and rain together.
void effectsFrame(benchmark::State& state) {
    rasteriserThreads();
    BenchWorld b;
    if (!b.context.ok()) {
        state.SkipWithError(b.context.error().c_str());
        return;
    }
    if (state.range(0)) {
        auto* glow = b.camera->addComponent<story::Lumora_Glow_Glow_Color>();
        glow->Amount = 1.5f;
        b.camera->addComponent<story::Lumora_Blur_Movie>()->setRadius(150);
        auto* rain = b.camera->addComponent<story::Lumora_Atmosphere_Rain>();
        b.world.step();
        rain->setFade(0.56f);
    }
    rasteriserSeconds(b.world, 2);
    double seconds = 0;
    int frames = 0;
    for (auto _ : state) {
        double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        double own = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        b.world.step();
        gpu::finish();
        seconds +=
            (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) - (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - own);
        ++frames;
    }
    state.counters["raster_ms"] = frames ? seconds * 1000 / frames : 0;
    state.counters["draws"] = gpu::lastFrameStats().drawCalls;
}

void printTable() {
    if (figures().empty()) return;
    std::printf("\n%-36s %10s %6s %10s\n", "effect alone, 1080 x 1920", "raster ms", "runs", "budget ms");
    for (auto& [index, runs] : figures()) {
        std::sort(runs.begin(), runs.end());
        size_t n = runs.size();
        double median = n % 2 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2;
        const EffectCase& c = kCases[index];
        if (c.budgetMs > 0)
            std::printf("%-36s %10.1f %6zu %10.0f  %s\n", c.name, median, n, c.budgetMs,
                        median <= c.budgetMs ? "within" : "OVER");
        else
            std::printf("%-36s %10.1f %6zu %10s\n", c.name, median, n, "-");
    }
}

}  // namespace

BENCHMARK(effectAlone)
    ->DenseRange(0, static_cast<int>(std::size(kCases)) - 1)
    ->ArgName("effect")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(effectsFrame)->Arg(0)->Arg(1)->ArgName("glow_blur_rain")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
