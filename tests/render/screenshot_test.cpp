// Screenshots and pictures on disk: the final frame is written upright at the screen's size, a PNG
// loads back at its native size, a headless screen resizes, a missing file is an error, and a
// picture by name is its PNG or, without one, its JPEG (as the web bundle keeps opaque pictures).
#include <stb_image.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/assets.hpp"
#include "engine/core/worker_pool.hpp"
#include "engine/data/registry.hpp"
#include "engine/data/resources.hpp"
#include "engine/render/gpu.hpp"
#include "engine/render/render_types.hpp"
#include "render_test_support.hpp"

namespace story_test {
namespace {

class ScreenshotTest : public GlTest {
protected:
    std::string tempPath(const std::string& name) {
        auto dir = std::filesystem::temp_directory_path() /
                   ("story_render_" + std::to_string(getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        dirs.push_back(dir);
        return (dir / name).string();
    }
    void TearDown() override {
        for (auto& d : dirs) std::filesystem::remove_all(d);
        GlTest::TearDown();
    }
    std::vector<std::filesystem::path> dirs;
};

TEST_F(ScreenshotTest, FinalFrameIsSavedUprightAtTheScreenSize) {
    makeCamera();
    makeCanvas();
    addImage(canvas->node(), {0, 0}, {float(kScreenW), float(kScreenH)}, Color::white(),
             splitTexture({1, 0, 0, 1}, {0, 0, 1, 1}));
    for (Vec2 size : {Vec2{float(kScreenW), float(kScreenH)}, Vec2{40, 30}}) {
        context->resize(int(size.x), int(size.y));
        canvas->node()->child(0)->setSize(size);
        world->step();
        std::string path = tempPath("shot.png");
        std::string error;
        ASSERT_TRUE(Screenshot::save(path, &error)) << error;
        int w = 0, h = 0, n = 0;
        stbi_uc* px = stbi_load(path.c_str(), &w, &h, &n, 4);
        ASSERT_NE(px, nullptr);
        EXPECT_EQ(w, int(size.x));
        EXPECT_EQ(h, int(size.y));
        EXPECT_EQ(px[0], 255);  // top-left: red
        EXPECT_EQ(px[2], 0);
        EXPECT_EQ(px[(static_cast<size_t>(h - 1) * w) * 4 + 2], 255);  // bottom-left: blue
        EXPECT_EQ(px[(static_cast<size_t>(h - 1) * w) * 4 + 0], 0);
        stbi_image_free(px);
    }
}

TEST_F(ScreenshotTest, PngLoadsAtItsNativeSizeAndDrawsUpright) {
    PixelImage pic;
    pic.width = 6;
    pic.height = 4;
    pic.rgba.assign(6 * 4 * 4, 255);
    for (int x = 0; x < 6; ++x) {  // top row green, the rest white
        pic.rgba[x * 4 + 0] = 0;
        pic.rgba[x * 4 + 2] = 0;
    }
    std::string path = tempPath("pic.png");
    ASSERT_TRUE(Screenshot::writePng(path, pic));
    std::string error;
    Texture* t = Texture::load(path, &error);
    ASSERT_NE(t, nullptr) << error;
    EXPECT_EQ(t->width(), 6);
    EXPECT_EQ(t->height(), 4);
    EXPECT_EQ(t->path(), path);
    t->setFilter(FilterMode::Point);

    makeCamera();
    makeCanvas();
    Image* image = addImage(canvas->node(), {0, 0}, {1, 1}, Color::white(), t);
    image->setNativeSize();
    image->node()->setLocalScale({4, 4, 1});  // 24 x 16 on screen, each source row 4 pixels high
    PixelImage img = frame();
    EXPECT_TRUE(near(atCanvas(img, {0, 6}), {0, 1, 0, 1}));
    EXPECT_TRUE(near(atCanvas(img, {0, 2}), {1, 1, 1, 1}));
    EXPECT_TRUE(near(atCanvas(img, {0, -6}), {1, 1, 1, 1}));
    EXPECT_TRUE(near(atCanvas(img, {0, 9}), {0, 0, 0, 1}));

    EXPECT_EQ(Texture::load(tempPath("none.png"), &error), nullptr);
    EXPECT_NE(error.find("none.png"), std::string::npos) << error;
    std::string notPng = tempPath("bad.png");
    std::ofstream(notPng) << "not a picture";
    EXPECT_EQ(Texture::load(notPng, &error), nullptr);
    EXPECT_NE(error.find("bad.png"), std::string::npos) << error;
}

TEST_F(ScreenshotTest, APictureByNameIsItsPngElseItsJpeg) {
    const std::filesystem::path root = std::filesystem::path(tempPath("x")).parent_path() / "assets";
    std::filesystem::create_directories(root / "art");
    // 8 x 4 of one colour: JPEG's blocks keep a flat colour within a step or two.
    auto writeJpeg = [](const std::filesystem::path& path, uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> rgb;
        for (int i = 0; i < 8 * 4; ++i) rgb.insert(rgb.end(), {r, g, b});
        return stbi_write_jpg(path.c_str(), 8, 4, 3, rgb.data(), 95) != 0;
    };
    ASSERT_TRUE(writeJpeg(root / "art/opaque.jpg", 255, 0, 0));
    ASSERT_TRUE(writeJpeg(root / "art/both.jpg", 255, 0, 0));
    PixelImage green;
    green.width = 8;
    green.height = 4;
    for (int i = 0; i < 8 * 4; ++i) green.rgba.insert(green.rgba.end(), {0, 255, 0, 255});
    ASSERT_TRUE(Screenshot::writePng((root / "art/both.png").string(), green));

    const std::string oldRoot = Assets::root();
    Assets::setRoot(root.string());
    TypeRegistry types;
    registerRenderTypes(types);
    auto& resources = world->service<Resources>();
    resources.setTypes(types);
    Texture* jpeg = resources.get<Texture>("art/opaque");
    Texture* png = resources.get<Texture>("art/both");
    Texture* none = resources.get<Texture>("art/missing");
    Assets::setRoot(oldRoot);
    ASSERT_NE(jpeg, nullptr) << resources.lastError();
    ASSERT_NE(png, nullptr) << resources.lastError();
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(jpeg->path(), (root / "art/opaque.jpg").string());
    EXPECT_EQ(png->path(), (root / "art/both.png").string());
    EXPECT_EQ(jpeg->width(), 8);
    EXPECT_EQ(jpeg->height(), 4);

    makeCamera();
    makeCanvas();
    addImage(canvas->node(), {-20, 0}, {16, 16}, Color::white(), jpeg);
    addImage(canvas->node(), {20, 0}, {16, 16}, Color::white(), png);
    PixelImage img = frame();
    EXPECT_TRUE(near(atCanvas(img, {-20, 0}), {1, 0, 0, 1}, 0.03f));
    EXPECT_TRUE(near(atCanvas(img, {20, 0}), {0, 1, 0, 1}));
}

// A run that draws now and then keeps a picture only while drawn frames use it: read from its
// file when first drawn, handed back when a drawn frame leaves it out or it is off the screen,
// and read again when it is drawn again.
TEST_F(ScreenshotTest, PicturesLiveOnTheGlOnlyWhileDrawnFramesShowThem) {
    PixelImage red;
    red.width = red.height = 4;
    red.rgba.assign(4 * 4 * 4, 255);
    for (size_t i = 0; i < red.rgba.size(); i += 4) red.rgba[i + 1] = red.rgba[i + 2] = 0;
    std::string path = tempPath("red.png");
    ASSERT_TRUE(Screenshot::writePng(path, red));
    auto& render = world->service<RenderService>();
    render.setDrawEveryFrame(false);
    Texture* shown = Texture::load(path);
    Texture* elsewhere = Texture::load(path);
    ASSERT_TRUE(shown && elsewhere);
    EXPECT_EQ(shown->width(), 4) << "the size is known before the pixels are read";
    makeCamera();
    makeCanvas();
    Image* image = addImage(canvas->node(), {0, 0}, {20, 20}, Color::white(), shown);
    addImage(canvas->node(), {float(kScreenW), 0}, {20, 20}, Color::white(), elsewhere);  // off the screen

    struct Step {
        bool draw, imageActive, shownUploaded;
    } const steps[] = {
        {false, true, false},  // a frame not drawn reads nothing
        {true, true, true},    // drawn: read from the file and uploaded
        {false, false, true},  // not drawn: nothing changes
        {true, false, false},  // drawn without it: handed back
        {true, true, true},    // drawn again: read again
    };
    for (const Step& s : steps) {
        image->node()->setActive(s.imageActive);
        if (s.draw) render.drawNextFrame();
        PixelImage img = frame();
        EXPECT_EQ(shown->uploaded(), s.shownUploaded);
        EXPECT_FALSE(elsewhere->uploaded()) << "a picture off the screen is not drawn";
        if (s.draw && s.imageActive) {
            EXPECT_TRUE(near(atCanvas(img, {0, 0}), {1, 0, 0, 1}));
        }
    }
    render.setDrawEveryFrame(true);
    destroyNow(shown);
    destroyNow(elsewhere);
}

// Frames put pictures that wait for their first use on the GL a few a frame, the oldest first, so
// that a scene's pictures are up before they are shown rather than all at once.
TEST_F(ScreenshotTest, WaitingPicturesGoUpAFewAFrameAheadOfTheirUse) {
    Texture::setPictureDecoding(PictureDecoding::AtLoad);
    PixelImage page;
    page.width = 64;
    page.height = 64;
    page.rgba.assign(64 * 64 * 4, 200);
    std::string path = tempPath("page.png");
    ASSERT_TRUE(Screenshot::writePng(path, page));
    makeCamera();
    makeCanvas();
    const size_t bytes = 64 * 64 * 4;
    std::vector<Texture*> pictures;
    for (int i = 0; i < 5; ++i) pictures.push_back(Texture::load(path));
    struct Step {
        size_t budget;
        int uploaded;  // of the five, after the frame
    } const steps[] = {{0, 1}, {2 * bytes, 3}, {bytes + 1, 4}, {10 * bytes, 5}};
    for (const Step& s : steps) {
        gpu::finishFrameStats();  // a frame each
        Texture::uploadSomeWaiting(s.budget);
        int up = 0;
        for (Texture* t : pictures) up += t->uploaded();
        EXPECT_EQ(up, s.uploaded) << "budget " << s.budget;
        EXPECT_TRUE(pictures[static_cast<size_t>(up - 1)]->uploaded()) << "the oldest go first";
    }
    // What a frame uploads for its own draws counts against what it may upload ahead.
    gpu::finishFrameStats();
    Texture* drawn = Texture::load(path);
    Texture* waiting = Texture::load(path);
    drawn->glName();
    Texture::uploadSomeWaiting(bytes);
    EXPECT_FALSE(waiting->uploaded()) << "this frame's budget went on the drawn one";
    // A drawn frame does it by itself: these five fit in what a frame may spend.
    std::vector<Texture*> more;
    for (int i = 0; i < 5; ++i) more.push_back(Texture::load(path));
    frame();
    for (Texture* t : more) EXPECT_TRUE(t->uploaded());
    for (Texture* t : pictures) destroyNow(t);
    for (Texture* t : more) destroyNow(t);
    EXPECT_TRUE(waiting->uploaded());
    destroyNow(drawn);
    destroyNow(waiting);
}

// A window decodes pictures on the worker pool while it goes on: loading reads only the size, and
// a picture drawn at once, before the pool is done with it, is waited for and shows upright. A file
// whose pixels turn out damaged is said once and shows none of them, frame after frame.
TEST_F(ScreenshotTest, PicturesDecodedAheadShowUprightEvenWhenDrawnAtOnce) {
    PixelImage split;
    split.width = 8;
    split.height = 8;
    split.rgba.assign(8 * 8 * 4, 255);
    for (size_t i = 0; i < split.rgba.size(); i += 4) {
        const bool top = i < split.rgba.size() / 2;
        split.rgba[i + (top ? 1 : 0)] = split.rgba[i + 2] = 0;  // red above, green below
    }
    const std::string good = tempPath("split.png");
    ASSERT_TRUE(Screenshot::writePng(good, split));
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string cut = tempPath("cut.png");
    std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() - 20));

    const size_t waitingBefore = renderCounts().pixelBytes;
    world->service<RenderService>().setDrawEveryFrame(true);
    ASSERT_EQ(Texture::pictureDecoding(), PictureDecoding::Ahead);
    makeCamera();
    makeCanvas();
    Texture* picture = Texture::load(good);
    Texture* damaged = Texture::load(cut);
    ASSERT_TRUE(picture && damaged) << "both headers are sound";
    EXPECT_EQ(picture->width(), 8);
    addImage(canvas->node(), {0, 0}, {40, 40}, Color::white(), picture);
    addImage(canvas->node(), {60, 0}, {40, 40}, Color::white(), damaged);
    for (int i = 0; i < 2; ++i) {
        PixelImage img = frame();
        EXPECT_TRUE(near(atCanvas(img, {0, 10}), {1, 0, 0, 1})) << "top half red, frame " << i;
        EXPECT_TRUE(near(atCanvas(img, {0, -10}), {0, 1, 0, 1})) << "bottom half green, frame " << i;
        const Color blank = atCanvas(img, {60, 0});
        EXPECT_LT(blank.r + blank.g + blank.b, 0.05f) << "the damaged one shows none of its pixels";
    }
    EXPECT_TRUE(picture->uploaded());
    EXPECT_EQ(renderCounts().pixelBytes, waitingBefore) << "nothing left waiting";
    // Destroyed while its decoding may still run: the worker's result is simply dropped.
    destroyNow(Texture::load(good));
    destroyNow(picture);
    destroyNow(damaged);
    Texture::setPictureDecoding(PictureDecoding::AtLoad);
}

// Without worker threads (the web), pictures loaded ahead are decoded by the frames themselves,
// one a frame, the oldest first, never all in one frame; one drawn before its turn is decoded
// right where it is needed.
TEST_F(ScreenshotTest, WithoutWorkersEachFrameDecodesOnePictureAhead) {
    const size_t waitingBefore = renderCounts().pixelBytes;
    WorkerPool serial(0);
    Texture::setDecodingPool(&serial);
    world->service<RenderService>().setDrawEveryFrame(true);
    PixelImage page;
    page.width = page.height = 16;
    page.rgba.assign(16 * 16 * 4, 255);
    const std::string path = tempPath("page.png");
    ASSERT_TRUE(Screenshot::writePng(path, page));
    std::vector<Texture*> pictures;
    for (int i = 0; i < 4; ++i) pictures.push_back(Texture::load(path));
    const auto uploaded = [&] {
        std::vector<bool> up;
        for (Texture* t : pictures) up.push_back(t->uploaded());
        return up;
    };
    EXPECT_EQ(renderCounts().pixelBytes, waitingBefore) << "loading decodes nothing";
    Texture::uploadSomeWaiting(size_t{64} << 20);
    EXPECT_EQ(uploaded(), (std::vector<bool>{true, false, false, false}));
    makeCamera();
    makeCanvas();
    addImage(canvas->node(), {0, 0}, {40, 40}, Color::white(), pictures[3]);
    PixelImage img = frame();  // decodes the last one to draw it: enough for this frame
    EXPECT_TRUE(near(atCanvas(img, {0, 0}), {1, 1, 1, 1}));
    EXPECT_EQ(uploaded(), (std::vector<bool>{true, false, false, true}));
    frame();  // then one a frame, the oldest first
    EXPECT_EQ(uploaded(), (std::vector<bool>{true, true, false, true}));
    frame();
    EXPECT_EQ(uploaded(), (std::vector<bool>{true, true, true, true}));
    EXPECT_FALSE(serial.runOneQueued()) << "nothing is decoded twice";
    for (Texture* t : pictures) destroyNow(t);
    Texture::setDecodingPool(nullptr);
    Texture::setPictureDecoding(PictureDecoding::AtLoad);
}

}  // namespace
}  // namespace story_test
