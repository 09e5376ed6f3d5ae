// The rush of memories run as the chapter-five stage runs it (a routine of the stage), on the
// offscreen GL context so that its blur has a real material, at 30 frames a second. Checked:
// when each picture comes and when the closing begins for one to four pictures, the opening's
// fade and blur curves, the state it leaves behind, and replays.
#include "game/panels/memories.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/chapter/chapter.hpp"
#include "render_test_support.hpp"
#include "tests/support/frames.hpp"

namespace {

using namespace engine;
using story::Memories;

using testsupport::framesFor;
using testsupport::kFps;

class MemoriesTest : public story_test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        world->clock().setTargetFrameRate(kFps);
        makeCamera();
        makeCanvas();
        blur = camera->node()->addComponent<story::Lumora_Blur_DitherOffset>();
        blur->setEnabled(false);
        page = canvas->node()->addChild("page");
        page->setSize({64, 96});
        pageImage = page->addComponent<Image>();
        Node* shown = page->addChild("memory");
        shown->setSize({48, 64});
        memory = shown->addComponent<Image>();
        memory->color = Memories::clear;
        panel = page->addComponent<Memories>();
        panel->memory = memory;
        panel->blur = blur;
        stage = world->createNode("stage")->addComponent<story::Chapter>();
        const Color colours[] = {{1, 0.8f, 0.6f},    {0.6f, 0.4f, 0.3f}, {0.5f, 0.8f, 0.4f},
                                 {0.2f, 0.3f, 0.5f}, {0.5f, 0.6f, 0.7f}, {0.9f, 0.7f, 0.9f}};
        for (const Color& c : colours) pictures.push_back(solidTexture(c));
        world->step();
    }
    void TearDown() override {
        world.reset();
        for (auto& t : pictures) destroyNow(t);
        GlTest::TearDown();
    }

    void usePictures(int n) { panel->memories.assign(pictures.begin(), pictures.begin() + n); }
    int shownPicture() const {
        for (size_t i = 0; i < pictures.size(); ++i)
            if (memory->sprite == pictures[i]) return static_cast<int>(i);
        return -1;
    }
    Vec4 blurDistance() const {
        Material* m = blur->currentMaterial();
        return m ? m->getVector("_Distance", {-1, -1, -1, -1}) : Vec4{-1, -1, -1, -1};
    }

    /// Runs the sequence as the stage does and records, frame by frame after the start, when each
    /// picture came and when the closing began (the routine's end).
    struct Played {
        std::vector<long> pictureFrames;  // frame at which picture k was first shown
        long closingFrame = -1;
    };
    Played play() {
        Played p;
        const long start = world->clock().frameCount();
        RoutineHandle h = startRoutine(stage, panel->init());
        p.pictureFrames.push_back(0);
        EXPECT_EQ(shownPicture(), 0);
        for (int i = 0; i < 20 * kFps && h.running(); ++i) {
            world->step();
            const int shown = shownPicture();
            if (shown == static_cast<int>(p.pictureFrames.size()))
                p.pictureFrames.push_back(world->clock().frameCount() - start);
        }
        if (!h.running()) p.closingFrame = world->clock().frameCount() - start;
        return p;
    }

    story::Lumora_Blur_DitherOffset* blur = nullptr;
    Node* page = nullptr;
    Image* pageImage = nullptr;
    Image* memory = nullptr;
    Memories* panel = nullptr;
    story::Chapter* stage = nullptr;
    std::vector<Ref<Texture>> pictures;
};

TEST_F(MemoriesTest, PicturesComeFasterAndTheClosingBeginsAfterTheLast) {
    struct Row {
        int pictures;
        double closing;  // seconds from the start, as the intervals add up without frames
    } const rows[] = {{1, 2.0}, {2, 3.305}, {3, 4.4404}, {4, 5.4281}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pictures);
        EXPECT_NEAR(Memories::closingStart(r.pictures), r.closing, 1e-3);
        usePictures(r.pictures);
        Played p = play();
        // Each wait ends on the first frame at or after its time.
        std::vector<long> expected{0};
        long at = framesFor(0.5);
        double s = 1.5;
        for (int k = 0; k < r.pictures; ++k, s *= 0.87) {
            at += framesFor(s);
            expected.push_back(at);
        }
        const long closing = expected.back();
        expected.pop_back();
        EXPECT_EQ(p.pictureFrames, expected);
        EXPECT_EQ(p.closingFrame, closing);
        const double closingSeconds = static_cast<double>(p.closingFrame) / kFps;
        EXPECT_LE(std::fabs(closingSeconds - r.closing), r.pictures / static_cast<double>(kFps));
        EXPECT_FALSE(pageImage->touchTarget);
        if (r.pictures == 4) {
            // The 5 s opening has ended: the closing starts from its full fade and blur.
            EXPECT_EQ(memory->color, Memories::aim);
            EXPECT_EQ(blurDistance(), (Vec4{8, 2, 0, 0}));
        }
        world->step();
        EXPECT_LT(memory->color.a, 0.7f);  // the closing took over at once
        for (int i = 0; i < 4 * kFps; ++i) world->step();
        EXPECT_EQ(memory->color, Memories::clear);
        EXPECT_EQ(blurDistance(), (Vec4{0, 0, 0, 0}));
        EXPECT_TRUE(blur->enabled());
        EXPECT_TRUE(pageImage->touchTarget);
    }
}

TEST_F(MemoriesTest, OpeningFadesInOverItsFirstNinthAndSwellsTheBlur) {
    usePictures(6);
    startRoutine(stage, panel->init());
    EXPECT_TRUE(blur->enabled());
    EXPECT_EQ(blurDistance(), (Vec4{0, 0, 0, 0}));
    struct Row {
        int frame;    // after the start; the 5 s ease-in quint tween is at t = frame / 150
        float alpha;  // of the shown picture
    };
    auto v = [](int frame) { return std::pow(frame / 150.0f, 5.0f); };
    // 9 v passes 1 between frames 96 and 97; from there the colour is left as it was.
    const Row rows[] = {{30, 0.7f * 9 * v(30)},  {75, 0.7f * 9 * v(75)},  {96, 0.7f * 9 * v(96)},
                        {120, 0.7f * 9 * v(96)}, {149, 0.7f * 9 * v(96)}, {150, 0.7f}};
    int at = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.frame);
        for (; at < r.frame; ++at) world->step();
        EXPECT_NEAR(memory->color.a, r.alpha, 1e-5);
        EXPECT_EQ(memory->color.r, 1);
        Vec4 d = blurDistance();
        EXPECT_NEAR(d.x, 8 * v(r.frame), 1e-4);
        EXPECT_NEAR(d.y, 2 * v(r.frame), 1e-4);
        EXPECT_NEAR(panel->distance.x, d.x, 1e-6);
    }
}

TEST_F(MemoriesTest, ASecondStartReplaysFromTheFirstPicture) {
    usePictures(4);
    Played first = play();
    for (int i = 0; i < 4 * kFps; ++i) world->step();
    EXPECT_EQ(panel->currIndex, 4);
    Played again = play();
    EXPECT_EQ(again.pictureFrames, first.pictureFrames);
    EXPECT_EQ(again.closingFrame, first.closingFrame);

    // A start while one plays takes over: the earlier run neither shows nor closes anything more.
    for (int i = 0; i < 4 * kFps; ++i) world->step();
    startRoutine(stage, panel->init());
    for (int i = 0; i < 70; ++i) world->step();
    EXPECT_EQ(shownPicture(), 1);
    Played over = play();
    EXPECT_FLOAT_EQ(panel->s, 1.5f * std::pow(0.87f, 4.0f));
    EXPECT_EQ(over.pictureFrames, first.pictureFrames);
    EXPECT_EQ(over.closingFrame, first.closingFrame);
    for (int i = 0; i < 4 * kFps; ++i) world->step();
    EXPECT_EQ(memory->color, Memories::clear);
    EXPECT_TRUE(pageImage->touchTarget);
}

TEST_F(MemoriesTest, TheStagesRoutineOutlivesARemovedPanelHarmlessly) {
    usePictures(4);
    RoutineHandle h = startRoutine(stage, panel->init());
    for (int i = 0; i < 70; ++i) world->step();
    destroy(page);
    for (int i = 0; i < 12 * kFps; ++i) world->step();
    EXPECT_FALSE(h.running());
    EXPECT_TRUE(blur->enabled());
}

}  // namespace
