// The book panel on a page of a switched-off page scroller: shown only by page 1 of the shelf's
// scroller, under the finger while dragged, accepted only strictly inside its 40 x 60 window,
// then snapped, untouchable and without its haze, and 1.2 s later the scroller is switched on
// and turned to its page 1 (once).
#include "game/panels/book.hpp"

#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "game/effects/glintra_heat.hpp"
#include "tests/game/panels/drag/drag_fixture.hpp"

using namespace dragtest;
using engine::InputHook;
using engine::InputHookKind;
using story::Book;

namespace {

constexpr Vec2 kStart{170, -330};

class BookTest : public DragPanelTest {
protected:
    void SetUp() override {
        DragPanelTest::SetUp();
        scroller = makeScroller(MovementDirection::Horizontal, 3);
        scroller->maxDuration = 0.5f;
        scroller->setEnabled(false);
        Node* page = scroller->snapChildren[0].get();
        cover = image(page, "book", kStart, {64, 150});
        cover->node()->setActive(false);
        cover->node()->addComponent<story::Glintra_Heat>();
        book = cover->node()->addComponent<Book>();
        book->book = cover;
        auto* hook = cover->node()->addComponent<InputHook>();
        hook->addEntry(InputHookKind::Drag).addListener([this](auto& e) { book->Drag(e); });
        hook->addEntry(InputHookKind::Drop).addListener([this](auto& e) {
            ++drops;
            book->Drop(e);
        });
        step();
    }

    void show() {
        book->enableOn(1);
        step();
    }
    Vec2 at() const { return cover->node()->anchoredPosition(); }

    PageScroller* scroller = nullptr;
    Image* cover = nullptr;
    Book* book = nullptr;
    int drops = 0;
};

TEST_F(BookTest, OnlyPageOneShowsTheBookAndNothingHidesItAgain) {
    for (int i : {0, 2, -1, 7}) {
        book->enableOn(i);
        EXPECT_FALSE(cover->node()->activeSelf()) << i;
    }
    book->enableOn(1);
    EXPECT_TRUE(cover->node()->activeSelf());
    book->enableOn(0);
    book->enableOn(2);
    EXPECT_TRUE(cover->node()->activeSelf());
}

struct DropRow {
    Vec2 where;
    bool accepted;
    const char* what;
};

class BookDrop : public BookTest, public ::testing::WithParamInterface<DropRow> {};

TEST_P(BookDrop, TheWindowIsStrictAndWiderUpAndDownThanAcross) {
    const DropRow r = GetParam();
    show();
    cover->node()->setAnchoredPosition(r.where);
    book->Drop(engine::PointerEvent{});
    EXPECT_EQ(book->finished, r.accepted) << r.what;
    EXPECT_EQ(at(), r.accepted ? Book::destination : r.where) << r.what;
    EXPECT_EQ(cover->touchTarget, !r.accepted) << r.what;
}

INSTANTIATE_TEST_SUITE_P(Places, BookDrop,
                         ::testing::Values(DropRow{{-11, -24}, false, "40 right"},
                                           DropRow{{-91, -24}, false, "40 left"},
                                           DropRow{{-51, 36}, false, "60 up"},
                                           DropRow{{-51, -84}, false, "60 down"},
                                           DropRow{{3, -24}, false, "54 across is too far"},
                                           DropRow{{-51, 30}, true, "54 up is close enough"},
                                           DropRow{{-12, 30}, true, "39 across and 54 up"},
                                           DropRow{{-90.9f, -83.9f}, true, "just inside the corner"},
                                           DropRow{{-51, -24}, true, "on the spot"}));

TEST_F(BookTest, TheBookFollowsTheFingerAndADropInItsPlaceHandsTheScrollerOnce) {
    std::vector<int> reported;
    scroller->m_TargetItemSelected.addListener([&](int i) { reported.push_back(i); });
    show();

    // Dragged off to the floor first: it sits under the finger at every event and stays there.
    press(kStart);
    step();
    moveTo({120, -300});
    step();
    EXPECT_NEAR(at().x, 120, 1e-3);
    EXPECT_NEAR(at().y, -300, 1e-3);
    moveTo({200, -420});
    step();
    release({200, -420});
    step();
    EXPECT_EQ(drops, 1);
    EXPECT_FALSE(book->finished);
    EXPECT_NEAR(at().x, 200, 1e-3);

    // Then into its gap, released 39 across and 54 up of it: it snaps in.
    gesture({{200, -420}, {100, -200}, {0, 0}, {-12, 30}});
    EXPECT_EQ(drops, 2);
    ASSERT_TRUE(book->finished);
    EXPECT_EQ(at(), Book::destination);
    EXPECT_FALSE(cover->touchTarget);
    EXPECT_EQ(cover->node()->getComponent<story::Glintra_Heat>(), nullptr);
    EXPECT_EQ(cover->material(), nullptr);
    auto& input = world.service<engine::InputDispatcher>();
    EXPECT_NE(input.hitTest(px(Book::destination)), cover->node());

    // 1.2 s after the drop the scroller is switched on; one frame later it turns to page 1.
    step(35);
    EXPECT_FALSE(scroller->enabled());
    step();
    EXPECT_TRUE(scroller->enabled());
    EXPECT_EQ(contentOf(scroller).x, 0);
    EXPECT_FALSE(scroller->waiting());
    step();
    EXPECT_TRUE(scroller->waiting());
    step(15);
    EXPECT_EQ(contentOf(scroller).x, -640);
    EXPECT_EQ(reported, Ints{1});
    EXPECT_EQ(scroller->forwardLimit().x, -1280);

    // A later drop changes nothing: the book stays, and nothing turns again.
    cover->node()->setAnchoredPosition({-40, -20});
    book->Drop(engine::PointerEvent{});
    step(60);
    EXPECT_EQ(at(), (Vec2{-40, -20}));
    EXPECT_EQ(reported, Ints{1});
    EXPECT_EQ(contentOf(scroller).x, -640);
}

}  // namespace
