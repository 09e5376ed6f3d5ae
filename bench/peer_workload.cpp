// The shared peer workload, "pages" and "glow" (WORKLOAD.md beside the peers' runners), drawn
// the engine's own way, so that its figures can stand next to other engines measured in the
// same run:
//   peer_workload pages|glow DATA_DIR SHADER_DIR
// with PEER_T0_NS (CLOCK_REALTIME in ns, taken just before the exec), PEER_FRAMES (600),
// PEER_SHOT=/path.png and PEER_SHOT_FRAME (45, counted from 1) to save one presented frame.
// Prints one "info" and one "result" line on stdout.
//
// How each part of the workload goes through the engine:
//  - the drawable: an SdlWindow of 1080 x 1920, RGBA8, vsync off; SDL's offscreen video driver
//    (the runner sets it) makes it an EGL pbuffer. Each frame is a World::step, then the buffer
//    swap (Platform::present) and gpu::finish(), then the timestamp;
//  - the 20 pages: Texture::load, each put on the GL right after it is read, so all are there
//    before the first frame; drawn larger than they are, they get no mip levels (a texture makes
//    them only when drawn well below its size), and their transparent corners keep the file's
//    own texels (the engine leaves pictures as they come: the story's are bled by its build);
//  - the strip: a canvas scaled from 640 x 1024 (the story's own page size, here 1.6875 screen
//    pixels a unit), two Image nodes that a component moves along the strip every frame; the one
//    that is not on the screen is switched off, so it is not submitted. Their material is the
//    page shader written in the engine's shader language: the picture, its alpha times u_alpha,
//    blended with BlendMode::Alpha (straight alpha, coverage gathered in the target's alpha);
//  - glow: the main camera draws the strip into its target S (the camera clears it with the
//    background), and a CameraEffect on it runs passes 1 to 7 with Graphics::blit through
//    materials whose shaders wrap the workload's pass bodies, verbatim, in the engine's shader
//    language. A and B (half size) and C come from the render-target pool, reserved before the
//    first frame with S (RenderTexture::reserveTemporaries).
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/platform/sdl_window.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/gpu.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render.hpp"

using namespace engine;

namespace {

constexpr int kWidth = 1080, kHeight = 1920;  // the drawable
constexpr int kPageW = 640, kPageH = 1024;    // the pictures, and the canvas in units
constexpr int kPages = 20;
constexpr int kStep = 36;                // scroll in pixels a frame
constexpr int kStrip = kPages * kWidth;  // 21600 px, circular
constexpr int kWarmUpFrames = 60;
constexpr Color kBackground{0.08f, 0.08f, 0.10f, 1.0f};

int64_t clockNs(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "peer_workload: %s\n", message.c_str());
    std::exit(1);
}

std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) fail("cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// The page quad's shader (the workload's page.frag): the picture with its alpha times u_alpha.
// The engine's standard vertex stage puts the canvas quad on the screen.
const char* kPageShader = R"(uniform sampler2D _MainTex;
uniform float u_alpha;
#pass Page
#blend alpha
#fragment
void main() {
    vec4 c = texture(_MainTex, v_uv);
    fragColor = vec4(c.rgb, c.a * u_alpha);
}
)";

// One full-screen pass around a pass body of the workload, taken as it is: the engine's standard
// vertex stage gives v_uv from 0 to 1 over the quad that Graphics::blit draws.
Shader* passShader(const std::string& shaderDir, const std::string& body) {
    std::string text = "#pass " + body + "\n#blend off\n#fragment\n" + readText(shaderDir + "/" + body) +
                       "\nvoid main() { fragColor = pass_main(v_uv); }\n";
    return Shader::fromSource("Peer/" + body, text);
}

Shader* compiled(Shader* shader) {
    if (!shader->compile()) fail(shader->error());
    return shader;
}

// Moves the two page slots along the strip, one frame a step.
class PageStrip : public Component {
public:
    std::vector<Ref<Texture>> pages;
    Ref<Image> slots[2];
    float unitsPerPixel = 1;

    void update() override {
        int s = (kStep * frame_) % kStrip;
        int p0 = s / kWidth, o = s - kWidth * p0;
        place(0, p0, -o);
        if (o > 0) place(1, (p0 + 1) % kPages, kWidth - o);
        slots[1]->node()->setActive(o > 0);
        ++frame_;
    }

private:
    void place(int slot, int page, int x) {
        Image* image = slots[slot].get();
        image->sprite = pages[static_cast<size_t>(page)];
        // x is the page's left edge in screen pixels; the canvas has its origin at the centre, and
        // so does a page (96 px above and below it).
        image->node()->setAnchoredPosition({static_cast<float>(x) * unitsPerPixel, 0});
        image->material()->setFloat("u_alpha", 1.0f - 0.5f * static_cast<float>(std::abs(x)) / kWidth);
    }

    int frame_ = 0;
};

// Passes 1 to 7 of "glow": S (the camera's picture) -> A, blurred A -> B -> A twice, S + A -> C,
// C -> the screen.
class GlowPasses : public CameraEffect {
public:
    Ref<Material> downsample, blurH, blurV, composite, radial;

    void onRenderImage(RenderTexture& source, RenderTexture* destination) override {
        int w = source.width(), h = source.height();
        RenderTexture* a = RenderTexture::getTemporary(w / 2, h / 2);
        RenderTexture* b = RenderTexture::getTemporary(w / 2, h / 2);
        RenderTexture* c = RenderTexture::getTemporary(w, h);
        downsample->setTexture("u_src", &source);
        Graphics::blit(&source, a, downsample.get());
        blurH->setTexture("u_src", a);
        blurV->setTexture("u_src", b);
        for (int i = 0; i < 2; ++i) {
            Graphics::blit(a, b, blurH.get());
            Graphics::blit(b, a, blurV.get());
        }
        composite->setTexture("u_scene", &source);
        composite->setTexture("u_glow", a);
        Graphics::blit(&source, c, composite.get());
        radial->setTexture("u_src", c);
        Graphics::blit(c, destination, radial.get());
        RenderTexture::releaseTemporary(a);
        RenderTexture::releaseTemporary(b);
        RenderTexture::releaseTemporary(c);
    }
};

GlowPasses* addGlow(Node* cameraNode, const std::string& shaderDir) {
    auto* glow = cameraNode->addComponent<GlowPasses>();
    glow->downsample = Material::create(compiled(passShader(shaderDir, "downsample.glsl")));
    glow->downsample->setVector("u_texel", {1.0f / kWidth, 1.0f / kHeight, 0, 0});
    glow->downsample->setFloat("u_threshold", 0.6f);
    // Both directions share one shader, so one program.
    Shader* blur = compiled(passShader(shaderDir, "blur9.glsl"));
    glow->blurH = Material::create(blur);
    glow->blurH->setVector("u_dir", {1.0f / (kWidth / 2), 0, 0, 0});
    glow->blurV = Material::create(blur);
    glow->blurV->setVector("u_dir", {0, 1.0f / (kHeight / 2), 0, 0});
    glow->composite = Material::create(compiled(passShader(shaderDir, "composite.glsl")));
    glow->composite->setVector("u_tint", {1.0f, 0.55f, 0.25f, 0});
    glow->radial = Material::create(compiled(passShader(shaderDir, "radial.glsl")));
    glow->radial->setVector("u_center", {0.5f, 0.5f, 0, 0});
    glow->radial->setFloat("u_radius", 0.04f);
    // S and C at full size, A and B at half: made now, handed out by the pool every frame.
    RenderTexture::reserveTemporaries(kWidth, kHeight, 2);
    RenderTexture::reserveTemporaries(kWidth / 2, kHeight / 2, 2);
    return glow;
}

// Without PEER_T0_NS: the process start from /proc/self/stat, in clock ticks since boot.
double processAgeMs() {
    std::string stat = readText("/proc/self/stat");
    size_t p = stat.rfind(')');
    std::istringstream fields(p == std::string::npos ? std::string() : stat.substr(p + 2));
    std::string field;
    unsigned long long start = 0;
    for (int i = 3; fields >> field; ++i)
        if (i == 22) {
            start = std::strtoull(field.c_str(), nullptr, 10);
            break;
        }
    return static_cast<double>(clockNs(CLOCK_BOOTTIME)) / 1e6 -
           static_cast<double>(start) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct NoEvents : PlatformEvents {
    bool quit = false;
    void onQuit() override { quit = true; }
};

}  // namespace

int main(int argc, char** argv) {
    const std::string scenario = argc > 1 ? argv[1] : "pages";
    if (scenario != "pages" && scenario != "glow") fail("the scenario is pages or glow, not " + scenario);
    const bool glow = scenario == "glow";
    const std::string dataDir = argc > 2 ? argv[2] : "data";
    const std::string shaderDir = argc > 3 ? argv[3] : "shaders";
    const int frames = std::max(envInt("PEER_FRAMES", 600), 2);
    const char* shotEnv = std::getenv("PEER_SHOT");
    const std::string shotPath = shotEnv ? shotEnv : "";
    const int shotFrame = envInt("PEER_SHOT_FRAME", 45);
    const char* t0Env = std::getenv("PEER_T0_NS");
    const int64_t t0 = t0Env && *t0Env ? std::strtoll(t0Env, nullptr, 10) : 0;

    Assets::setRoot(STORY_ASSETS_DIR);
    WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.resizable = false;
    options.title = "peer workload";
    options.vsync = false;
    options.alpha = true;
    SdlWindow window(options);
    if (!window.ok()) fail(window.error());
    if (window.width() != kWidth || window.height() != kHeight)
        fail("the drawable is " + std::to_string(window.width()) + " x " + std::to_string(window.height()) +
             ", not 1080 x 1920");

    const int64_t tWindow = clockNs(CLOCK_REALTIME);

    World world;
    std::vector<Texture*> pages;
    for (int k = 0; k < kPages; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "/page%02d.png", k);
        std::string error;
        Texture* t = Texture::load(dataDir + name, &error);
        if (!t) fail(error);
        if (t->width() != kPageW || t->height() != kPageH) fail(dataDir + name + " is not 640 x 1024");
        t->glName();  // on the GL now, and the decoded copy freed, before the next is read
        pages.push_back(t);
    }
    const int64_t tPages = clockNs(CLOCK_REALTIME);

    Node* cameraNode = world.createNode("Camera");
    auto* camera = cameraNode->addComponent<Camera>();
    camera->isMain = true;
    camera->background = kBackground;
    if (glow) addGlow(cameraNode, shaderDir);

    Node* canvasNode = world.createNode("Canvas");
    canvasNode->makeRect();
    auto* scaler = canvasNode->addComponent<CanvasScaler>();
    scaler->referenceResolution = {kPageW, kPageH};
    scaler->matchWidthOrHeight = 0;  // 1080 / 640 = 1.6875, less than 1920 / 1024: the page fits
    auto* canvas = canvasNode->addComponent<Canvas>();
    auto* strip = canvasNode->addComponent<PageStrip>();
    strip->pages.assign(pages.begin(), pages.end());
    strip->unitsPerPixel = 1.0f / canvas->scaleFactor();
    Shader* pageShader = compiled(Shader::fromSource("Peer/Page", kPageShader));
    for (int i = 0; i < 2; ++i) {
        Node* n = canvasNode->addChild(i == 0 ? "Page" : "Next page");
        n->makeRect();
        n->setSize({kPageW, kPageH});
        auto* image = n->addComponent<Image>();
        image->touchTarget = false;
        image->setMaterial(Material::create(pageShader));
        strip->slots[i] = image;
    }
    const int64_t tScene = clockNs(CLOCK_REALTIME);

    std::vector<int64_t> t(static_cast<size_t>(frames));
    double firstFrameMs = 0;
    int done = 0;
    long pageQuads = 0;  // draws of the strip: 1180 in 600 frames
    NoEvents events;
    for (int f = 0; f < frames; ++f) {
        if (!window.pollEvents(events)) break;
        world.step();
        pageQuads += gpu::lastFrameStats().drawCalls - (glow ? 7 : 0);
        if (!shotPath.empty() && f + 1 == shotFrame) {
            std::string error;
            if (!Screenshot::save(shotPath, &error))
                std::fprintf(stderr, "peer_workload: %s\n", error.c_str());
        }
        window.present();
        gpu::finish();  // the swap of a pbuffer neither flushes nor waits
        t[static_cast<size_t>(f)] = clockNs(CLOCK_MONOTONIC);
        done = f + 1;
        if (f == 0) {
            if (t0) {
                int64_t now = clockNs(CLOCK_REALTIME);
                firstFrameMs = static_cast<double>(now - t0) / 1e6;
                auto ms = [&](int64_t at) { return static_cast<double>(at - t0) / 1e6; };
                std::fprintf(stderr,
                             "story-phases ms_since_t0: window_context=%.3f pages_uploaded=%.3f "
                             "scene_and_shaders=%.3f frame0_finished=%.3f\n",
                             ms(tWindow), ms(tPages), ms(tScene), ms(now));
            } else {
                firstFrameMs = processAgeMs();
                std::fprintf(stderr,
                             "peer_workload: no PEER_T0_NS; first_frame_ms from /proc/self/stat (10 ms)\n");
            }
        }
    }

    // Frame times from the 61st frame on (short runs: every interval).
    std::vector<double> d;
    for (int f = done > kWarmUpFrames + 1 ? kWarmUpFrames : 1; f < done; ++f)
        d.push_back(static_cast<double>(t[static_cast<size_t>(f)] - t[static_cast<size_t>(f - 1)]) / 1e6);
    if (d.empty()) fail("no frame intervals");
    double sum = 0;
    for (double v : d) sum += v;
    std::sort(d.begin(), d.end());
    size_t n = d.size();
    size_t rank95 = (95 * n + 99) / 100;  // nearest rank: ceil(0.95 n)
    double median = n % 2 ? d[n / 2] : (d[n / 2 - 1] + d[n / 2]) / 2;
    std::printf(
        "info peer=story gl_version=\"%s\" gl_renderer=\"%s\" sdl_videodriver=\"%s\" page_quads=%ld\n",
        SystemInfo::graphicsDeviceVersion().c_str(), SystemInfo::graphicsDeviceName().c_str(),
        SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "", pageQuads);
    std::printf(
        "result peer=story scenario=%s frames=%d first_frame_ms=%.3f mean_frame_ms=%.3f p95_frame_ms=%.3f "
        "median_frame_ms=%.3f max_frame_ms=%.3f samples=%zu\n",
        scenario.c_str(), done, firstFrameMs, sum / static_cast<double>(n), d[rank95 - 1], median, d[n - 1],
        n);
    std::fflush(stdout);
    return 0;
}
