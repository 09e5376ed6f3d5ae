// The page gates and helpers: DisableOnScene locking listed pages once, FadePointer's one fade,
// FadeLastImage's sibling index, and the scroll-in gate from the reported page through the
// sliding pictures to the scroller handed back one page on.
#include <gtest/gtest.h>

#include "engine/script/easing.hpp"
#include "game/chapter/disable_on_scene.hpp"
#include "game/chapter/fade_last_image.hpp"
#include "game/chapter/fade_pointer.hpp"
#include "game/chapter/on_page_reached.hpp"
#include "game/chapter/scroll_in.hpp"
#include "game/chapter/scroll_in_man.hpp"
#include "tests/game/chapter/chapter_fixture.hpp"

using namespace chaptertest;
using engine::InputHook;
using engine::InputHookKind;

namespace {

using PageGateTest = ChapterTest;

TEST_F(PageGateTest, CheckDisableLocksListedPagesOnce) {
    PageScroller* s = makeScroller(MovementDirection::Horizontal, 5);
    auto* gate = s->node()->addComponent<story::DisableOnScene>();
    gate->disableScenes = {2, 3};
    struct Row {
        int page;
        bool activeAfter;
    } rows[] = {{1, true}, {2, false}, {2, true}, {3, false}, {4, true}, {3, true}};
    for (const Row& r : rows) {
        s->active = true;  // the page's panel handed it back
        gate->checkDisable(r.page);
        EXPECT_EQ(s->active, r.activeAfter) << "page " << r.page;
    }
}

TEST_F(PageGateTest, OnPageReachedFiresOnItsPageOnceAndNowhereElse) {
    PageScroller* s = makeScroller(MovementDirection::Horizontal, 6);
    auto* gate = s->node()->addComponent<story::OnPageReached>();
    gate->page = 4;
    // As chapter one binds it: the walk page switches the scroller off, the walk switches it on.
    gate->reached.addListener([s] { s->setEnabled(false); });
    for (int page : {1, 2, 3}) gate->check(page);
    EXPECT_TRUE(s->enabled());
    gate->check(4);
    EXPECT_FALSE(s->enabled());
    s->setEnabled(true);
    for (int page : {4, 5}) gate->check(page);
    EXPECT_TRUE(s->enabled());
}

TEST_F(PageGateTest, FadePointerFadesOnceOnTheFirstDragAndHidesTheHint) {
    Node* hint = canvasNode->addChild("hint");
    hint->rect().sizeDelta = {200, 200};
    hint->addComponent<engine::Image>();
    auto* group = hint->addComponent<engine::FadeGroup>();
    auto* pointer = hint->addComponent<story::FadePointer>();
    pointer->canvasGroup = group;
    int begins = 0;
    auto* hook = hint->addComponent<InputHook>();
    hook->addEntry(InputHookKind::BeginDrag).addListener([&](const engine::PointerEvent& e) {
        ++begins;
        pointer->OnBeginDrag(e);
    });
    step();

    press({0, 0});
    step();
    moveTo({0, 60});
    step();
    long begin = frame();
    ASSERT_EQ(begins, 1);
    release({0, 60});
    step();
    EXPECT_EQ(hint->getComponent<InputHook>(), nullptr);

    auto expectAlpha = [&](long at) {
        while (frame() < at) step();
        float t = static_cast<float>(at - begin) / 30.0f / story::FadePointer::kFadeSeconds;
        EXPECT_NEAR(group->alpha, 1 - engine::ease(engine::Ease::InOutQuad, t), 1e-4) << "frame " << at;
    };
    expectAlpha(begin + 6);
    // A second begin-drag while the fade runs, directly and through a gesture: neither restarts it.
    pointer->OnBeginDrag(engine::PointerEvent{});
    drag({0, 0}, {0, 60}, 2);
    EXPECT_EQ(begins, 1);
    expectAlpha(begin + 12);
    expectAlpha(begin + 23);
    EXPECT_TRUE(hint->activeSelf());
    step();
    EXPECT_EQ(group->alpha, 0);
    EXPECT_FALSE(hint->activeSelf());
    step(30);
    EXPECT_EQ(group->alpha, 0);
}

TEST_F(PageGateTest, DisableLastHidesTheImageWhoseSiblingIndexIsThePage) {
    struct Row {
        int sibling;  // of `last`, on the first frame
        int page;
        bool hidden;
    } rows[] = {{0, 0, true}, {2, 0, false}, {2, 2, true}, {0, 1, false}};
    for (const Row& r : rows) {
        Node* strip = canvasNode->addChild("strip");
        for (int k = 0; k < 3; ++k)
            strip->addChild("image" + std::to_string(k))->addComponent<engine::Image>();
        Node* last = strip->child(static_cast<size_t>(r.sibling));
        auto* fader = canvasNode->addComponent<story::FadeLastImage>();
        fader->last = last->getComponent<engine::Image>();
        step();
        last->setSiblingIndex(1);  // moved after the first frame: the index read then still holds
        fader->DisableLast(r.page);
        EXPECT_EQ(!last->activeSelf(), r.hidden) << "sibling " << r.sibling << ", page " << r.page;
        engine::destroy(strip);
        engine::destroy(fader);
        step();
    }
}

/// A horizontal scroller of four pages whose page 1 slides in three 640-wide pictures, gated by
/// a ScrollInMan bound to the page-settled event.
class ScrollInTest : public ChapterTest {
protected:
    void SetUp() override {
        ChapterTest::SetUp();
        scroller = makeScroller(MovementDirection::Horizontal, 4);
        page = scroller->snapChildren[1].get();
        panel = page->addComponent<story::ScrollIn>();
        for (int k = 0; k < 3; ++k) {
            Node* p = page->addChild("picture" + std::to_string(k));
            p->rect().sizeDelta = {640, 300};
            p->setAnchoredPosition({0, 320.0f - 320.0f * k});
            p->addComponent<engine::Image>()->touchTarget = false;
            panel->scrollTransforms.emplace_back(p);
        }
        man = canvasNode->addChild("gate")->addComponent<story::ScrollInMan>();
        man->scrollSnap = scroller;
        man->onScroll = {1, 3};
        scroller->m_TargetItemSelected.addListener([this](int i) { man->ifOnScroll(i); });
        step();
    }
    float pictureX(int k) const {
        return panel->scrollTransforms[static_cast<size_t>(k)]->anchoredPosition().x;
    }
    size_t hooksOn(const Node* n) const { return n->getComponents<InputHook>().size(); }

    PageScroller* scroller = nullptr;
    Node* page = nullptr;
    story::ScrollIn* panel = nullptr;
    story::ScrollInMan* man = nullptr;
};

TEST_F(ScrollInTest, IfOnScrollGatesAListedPageOnce) {
    man->ifOnScroll(2);  // not listed
    EXPECT_TRUE(scroller->active);
    man->ifOnScroll(3);  // listed, but its page has no panel
    EXPECT_TRUE(scroller->active);
    EXPECT_EQ(hooksOn(scroller->snapChildren[3].get()), 0u);

    man->ifOnScroll(1);
    EXPECT_FALSE(scroller->active);
    ASSERT_EQ(hooksOn(page), 1u);
    auto* hook = page->getComponent<InputHook>();
    EXPECT_EQ(hook->entryCount(InputHookKind::Scroll), 1u);
    EXPECT_EQ(hook->entryCount(InputHookKind::Drag), 1u);
    EXPECT_TRUE(man->onScroll.empty());

    scroller->active = true;
    man->ifOnScroll(1);  // a second time
    EXPECT_TRUE(scroller->active);
    EXPECT_EQ(hooksOn(page), 1u);
}

TEST_F(ScrollInTest, PicturesSlideInByDeltaTimesFrameTimeThenTheScrollerIsHandedBack) {
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(pictureX(k), 640);  // moved out on the first frame
    turnPage(scroller);
    ASSERT_EQ(reports, Ints{1});
    ASSERT_FALSE(scroller->active);

    // Picture 0 by horizontal drags of 30 pixels either way: 30 x 1/30 s = 1 of progress each.
    press({0, 0});
    step();
    int events = 0;
    auto dragStep = [&](Vec2 to) {
        moveTo(to);
        step();
        ++events;
    };
    while (events < 6) dragStep({(events % 2 == 0 ? 30 : 0) / kPixelsPerUnit, 0});
    EXPECT_NEAR(pictureX(0), 640 - 640 * 5 / 12.0f, 0.01);  // one event behind the progress
    while (events < 12) dragStep({(events % 2 == 0 ? 30 : 0) / kPixelsPerUnit, 0});
    EXPECT_NEAR(pictureX(0), 640 - 640 * 11 / 12.0f, 0.01);
    EXPECT_EQ(panel->currentPicture(), 0);
    dragStep({(events % 2 == 0 ? 30 : 0) / kPixelsPerUnit, 0});  // progress 12: in
    EXPECT_EQ(pictureX(0), 0);
    EXPECT_EQ(panel->currentPicture(), 1);
    EXPECT_FLOAT_EQ(pictureX(1), 640);
    EXPECT_NEAR(contentOf(scroller).x, -640, 1e-3);  // the hook has the drags, not the scroller

    // Picture 1 by vertical drags: the y delta counts when x is exactly 0.
    const float right = 30 / kPixelsPerUnit;  // where the pointer is now
    for (int k = 0; k < 13; ++k) dragStep({right, (k % 2 == 0 ? 30 : 0) / kPixelsPerUnit});
    EXPECT_EQ(pictureX(1), 0);
    EXPECT_EQ(panel->currentPicture(), 2);
    release({right, right});  // where the last move went: no further drag event
    step();

    // Picture 2 by the wheel: 30 notches a frame.
    for (int k = 0; k < 12; ++k) {
        engine::Input::scroll({0, k % 2 == 0 ? -30.0f : 30.0f});
        step();
    }
    EXPECT_GT(pictureX(2), 3);
    EXPECT_FALSE(scroller->active);
    engine::Input::scroll({0, -30});
    step();
    long done = frame();
    EXPECT_EQ(pictureX(2), 0);
    step();
    EXPECT_EQ(hooksOn(page), 0u);

    // 0.4 s later the scroller is open again, its limit one page on.
    while (frame() < done + 11) step();
    EXPECT_FALSE(scroller->active);
    step();
    EXPECT_TRUE(scroller->active);
    EXPECT_FLOAT_EQ(scroller->forwardLimit().x, -1280);
    EXPECT_NEAR(contentOf(scroller).x, -640, 1e-3);

    turnPage(scroller);
    EXPECT_EQ(reports, (Ints{1, 2}));
    EXPECT_FLOAT_EQ(contentOf(scroller).x, -1280);
}

}  // namespace
