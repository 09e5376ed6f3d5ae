// Rect clips: a clipped subtree leaves the pixels outside the clip as they were, straight on the
// screen and through a camera's frame target; nested clips intersect; a turned clip cuts to its
// upright box; the batch breaks only where a clip starts and ends, and what lies wholly outside
// a clip is not drawn at all.
#include "engine/render/rect_clip.hpp"

#include "engine/render/gpu.hpp"
#include "render_test_support.hpp"

namespace story_test {
namespace {

// The background, the slots, and what is drawn in and after them.
const Color kUntouched{0, 0, 0, 1};
const Color kSlot{0.5f, 0.5f, 0.5f, 1};
const Color kPhoto{1, 0, 0, 1};
const Color kInnerPhoto{0, 0, 1, 1};
const Color kAfter{0, 1, 0, 1};

class RectClipTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        makeCamera();
        makeCanvas();
    }
    /// A grey slot that clips what is under it.
    Node* slot(Node* parent, Vec2 pos, Vec2 size, Texture* sprite = nullptr) {
        Node* n = addImage(parent, pos, size, kSlot, sprite)->node();
        n->addComponent<RectClip>();
        return n;
    }
    void expectColours(const PixelImage& img, const std::vector<std::pair<Vec2, Color>>& expected,
                       const char* what) {
        for (auto& [p, colour] : expected)
            EXPECT_TRUE(near(atCanvas(img, p), colour)) << what << " at " << p.x << ", " << p.y;
    }
};

TEST_F(RectClipTest, SpillingChildLeavesThePixelsOutsideTheClipUntouched) {
    // Off the centre and above it, so a clip turned upside down or shifted would show.
    Node* frame12to28 = slot(canvas->node(), {-10, 20}, {20, 16});  // x -20..0, y 12..28
    addImage(frame12to28, {14, -6}, {20, 20}, kPhoto);              // x -6..14, y 4..24
    addImage(canvas->node(), {10, -20}, {10, 10}, kAfter);          // a later sibling, unclipped
    const std::vector<std::pair<Vec2, Color>> expected = {
        {{-3, 20}, kPhoto},    {{-0.5f, 12.5f}, kPhoto},  {{-15, 20}, kSlot},    {{0.5f, 20}, kUntouched},
        {{5, 14}, kUntouched}, {{-3, 11.5f}, kUntouched}, {{-3, 8}, kUntouched}, {{-15, 28.5f}, kUntouched},
        {{10, -20}, kAfter},   {{14.5f, -20}, kAfter},
    };
    expectColours(frame(), expected, "on the screen");

    // Through an effect the canvas is drawn into a frame target first; the clip is in its pixels.
    camera->node()->addComponent<CameraEffect>();
    expectColours(frame(), expected, "through a frame target");

    frame12to28->getComponent<RectClip>()->setEnabled(false);
    PixelImage img = frame();
    EXPECT_TRUE(near(atCanvas(img, {5, 14}), kPhoto));
    EXPECT_TRUE(near(atCanvas(img, {-3, 8}), kPhoto));
}

TEST_F(RectClipTest, NestedClipsIntersectAndTheOuterOneHoldsAfterTheInner) {
    Node* outer = slot(canvas->node(), {-5, 0}, {30, 20});  // x -20..10, y -10..10
    Node* inner = slot(outer, {15, -10}, {20, 20});         // x 0..20, y -20..0
    addImage(inner, {0, 0}, {60, 60}, kInnerPhoto);
    addImage(outer, {15, 5}, {10, 6}, kAfter);  // after the inner clip, spilling out of the outer: x 5..15
    expectColours(frame(),
                  {{{5, -5}, kInnerPhoto},
                   {{9.5f, -9.5f}, kInnerPhoto},
                   {{0.5f, -0.5f}, kInnerPhoto},
                   {{15, -5}, kUntouched},  // in the inner clip, right of the outer
                   {{5, -15}, kUntouched},  // in the inner clip, below the outer
                   {{-5, -5}, kSlot},       // in the outer clip, left of the inner
                   {{2, 5}, kSlot},         // in the outer clip, above the inner
                   {{9.5f, 5}, kAfter},
                   {{10.5f, 5}, kUntouched}},
                  "nested");
}

TEST_F(RectClipTest, TurnedClipCutsToItsUprightBox) {
    Node* turned = slot(canvas->node(), {0, 0}, {20, 20});
    turned->setLocalEulerAngles({0, 0, 45});  // the diamond reaches 14.1 along the axes
    addImage(turned, {0, 0}, {60, 60}, kPhoto);
    expectColours(frame(),
                  {{{12, 12}, kPhoto}, {{-13.5f, 0}, kPhoto}, {{15, 0}, kUntouched}, {{0, -15}, kUntouched}},
                  "turned");
}

TEST_F(RectClipTest, BatchBreaksOnlyAtTheClipAndWhatLiesOutsideItIsNotDrawn) {
    Texture* sprite = solidTexture(kPhoto);
    addImage(canvas->node(), {-20, 30}, {4, 4}, Color::white(), sprite);
    Node* clip = slot(canvas->node(), {0, 0}, {20, 20}, sprite);
    for (int i = 0; i < 3; ++i) addImage(clip, {-5.0f + 5 * i, 0}, {4, 4}, Color::white(), sprite);
    addImage(canvas->node(), {20, 30}, {4, 4}, Color::white(), sprite);
    frame();
    // Before the clip, inside it, after it.
    EXPECT_EQ(gpu::lastFrameStats().drawCalls, 3);
    int vertices = gpu::lastFrameStats().vertices;

    // On the screen but wholly outside the clip: neither drawn nor batched.
    addImage(clip, {20, 0}, {10, 10}, Color::white(), sprite);
    Node* empty = slot(clip, {25, 25}, {10, 10}, sprite);
    addImage(empty, {-25, -25}, {10, 10}, Color::white(), sprite);
    PixelImage img = frame();
    EXPECT_EQ(gpu::lastFrameStats().vertices, vertices);
    EXPECT_EQ(gpu::lastFrameStats().drawCalls, 3);
    EXPECT_TRUE(near(atCanvas(img, {20, 0}), kUntouched));
}

}  // namespace
}  // namespace story_test
