// The scroll-driven panels' shared set-up: a horizontal page scroller of three pages on the
// chapter tests' phone screen (30 frames a second), its page 1 the panel's page, and ways to
// reach that page and to send the reader's scrolls and drags as single events.
#pragma once

#include <string>

#include "engine/input/input_hook.hpp"
#include "tests/game/chapter/chapter_fixture.hpp"

namespace scrolltest {

using chaptertest::Ints;
using engine::Color;
using engine::InputHook;
using engine::InputHookKind;
using engine::Node;
using engine::Vec2;
using engine::Vec3;
using story::MovementDirection;
using story::PageScroller;

class ScrollPanelTest : public chaptertest::ChapterTest {
protected:
    void SetUp() override {
        ChapterTest::SetUp();
        scroller = makeScroller(MovementDirection::Horizontal, 3);
        page = scroller->snapChildren[1].get();
    }

    /// A child of `parent` with an image that catches no touches, centred at `pos`.
    static Node* addPicture(Node* parent, const std::string& name, Vec2 pos, Vec2 size) {
        Node* n = parent->addChild(name);
        n->rect().sizeDelta = size;
        n->setAnchoredPosition(pos);
        n->addComponent<engine::Image>()->touchTarget = false;
        return n;
    }

    /// Drags the content one page on and waits until the settle is over (page 1 reported).
    void reachPageOne() {
        turnPage(scroller);
        ASSERT_EQ(scroller->content->anchoredPosition().x, -640);
    }

    /// One scroll-wheel event over the middle of the screen, in a frame of its own.
    void scrollOnce() {
        moveTo({0, 0});
        engine::Input::scroll({0, -1});
        step();
    }
    void scrolls(int events) {
        for (int i = 0; i < events; ++i) scrollOnce();
    }
    /// A drag of `events` drag events, `by` canvas units each (past the drag threshold).
    void drags(int events, Vec2 by = {0, 30}) { drag({0, -200}, by * static_cast<float>(events), events); }

    InputHook* hookOnPage() const { return page->getComponent<InputHook>(); }

    PageScroller* scroller = nullptr;
    Node* page = nullptr;
};

}  // namespace scrolltest
