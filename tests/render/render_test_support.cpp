/*
 * Gives the render tests their GL context, scene builders and pixel readers. One offscreen context
 * is made for a whole suite and held in a static pointer, while each test gets a World of its own.
 * A test builds its scene with the make and add helpers, calls frame() to step the world and
 * capture the screen, then reads single pixels with atCanvas(). Texture and shader helpers are
 * static and need no world.
 */
#include "render_test_support.hpp"

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace story_test {

void GlTest::SetUpTestSuite() {
    Assets::setRoot(STORY_SOURCE_DIR "/assets");
    context = std::make_unique<OffscreenContext>(kScreenW, kScreenH);
    ASSERT_TRUE(context->ok()) << context->error();
}

void GlTest::TearDownTestSuite() { context.reset(); }

// The context outlives a test, so a size set by the previous one is put back here before the new
// world is built.
void GlTest::SetUp() {
    ASSERT_TRUE(context && context->ok());
    context->resize(kScreenW, kScreenH);
    SystemInfo::setSupportsImageEffects(true);
    world = std::make_unique<World>();
}

void GlTest::TearDown() { world.reset(); }

Canvas* GlTest::makeCanvas(const std::string& name) {
    Node* n = world->createNode(name);
    n->makeRect();
    canvas = n->addComponent<Canvas>();
    return canvas;
}

Camera* GlTest::makeCamera(const std::string& name, bool isMain) {
    Node* n = world->createNode(name);
    auto* cam = n->addComponent<Camera>();
    cam->isMain = isMain;
    cam->background = {0, 0, 0, 1};
    if (isMain) camera = cam;
    return cam;
}

Image* GlTest::addImage(Node* parent, Vec2 pos, Vec2 size, Color color, Texture* sprite) {
    Node* n = parent->addChild("Image");
    n->makeRect();
    n->setAnchoredPosition(pos);
    n->setSize(size);
    auto* img = n->addComponent<Image>();
    img->color = color;
    img->sprite = sprite;
    return img;
}

PixelImage GlTest::frame() {
    world->step();
    return Screenshot::capture();
}

// Canvas y points up while image rows run down, hence the minus: in a 64 x 96 capture {10, 20}
// reads column 42, row 28. The centre comes from the capture itself, so this still holds after a
// resize.
Color GlTest::atCanvas(const PixelImage& img, Vec2 p) {
    int x = static_cast<int>(std::floor(static_cast<float>(img.width) / 2 + p.x));
    int y = static_cast<int>(std::floor(static_cast<float>(img.height) / 2 - p.y));
    return img.at(x, y);
}

Texture* GlTest::solidTexture(Color c, int w, int h) { return splitTexture(c, c, w, h); }

Texture* GlTest::splitTexture(Color top, Color bottom, int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // An odd height gives the extra row to the bottom: with h = 5 rows 0 and 1 are top, 2
            // to 4 bottom.
            Color c = y < h / 2 ? top : bottom;
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(std::lround(c.r * 255));
            p[1] = static_cast<uint8_t>(std::lround(c.g * 255));
            p[2] = static_cast<uint8_t>(std::lround(c.b * 255));
            p[3] = static_cast<uint8_t>(std::lround(c.a * 255));
        }
    Texture* t = Texture::fromPixels(w, h, px.data());
    // Smoothing would blend the two colours along their border when the texture is stretched.
    t->setFilter(FilterMode::Point);
    return t;
}

Shader* GlTest::fixtureShader(const std::string& name) {
    std::ifstream f(STORY_SOURCE_DIR "/tests/fixtures/render/" + name + ".glsl");
    std::ostringstream text;
    text << f.rdbuf();
    return Shader::fromSource("Fixtures/" + name, text.str());
}

::testing::AssertionResult near(Color a, Color e, float tol) {
    // Alpha counts like the other channels, and a difference equal to the tolerance still passes.
    if (std::fabs(a.r - e.r) <= tol && std::fabs(a.g - e.g) <= tol && std::fabs(a.b - e.b) <= tol &&
        std::fabs(a.a - e.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << "), want (" << e.r << ", " << e.g
           << ", " << e.b << ", " << e.a << ")";
}

}  // namespace story_test
