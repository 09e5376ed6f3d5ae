#include "game/panels/choose.hpp"

#include "game/chapter/page_scroller.hpp"

namespace story {

// A piece the scene left out is skipped rather than ending the choice: the page must still be
// released, or the reader would be held on it for good.

bool Choose::onItsPage() const {
    PageScroller* scroller = pageScrollerAbove(node(), kScrollerLevels);
    return scroller && scroller->reportedPages().count(node()->siblingIndex()) > 0;
}

void Choose::TurnBack() {
    if (!onItsPage()) return;
    if (engine::Image* img = endImg.get()) {
        img->sprite = turnback;
        img->setNativeSize();
    }
    if (engine::TextLabel* text = endText.get()) text->text = kTurnBackText;
    if (engine::Image* back = bg.get()) back->sprite = TBbg;
    engine::startRoutine(this, done());
}

void Choose::MoveOn() {
    if (!onItsPage()) return;
    if (engine::Image* img = endImg.get()) img->color = {0, 0, 0, 0};
    if (engine::TextLabel* text = endText.get()) text->text = kMoveOnText;
    engine::startRoutine(this, done());
}

engine::Routine Choose::done() {
    co_await engine::wait(kReleaseDelay);
    PageScroller* scroller = pageScrollerAbove(node(), kScrollerLevels);
    if (!scroller) co_return;
    scroller->handBackAndTurnTo(node()->siblingIndex() + 1);
}

}  // namespace story
