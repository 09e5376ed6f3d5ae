/*
 * Starts the memories on page 1 and a one-time ending on the last page. onLastItem starts fade,
 * which switches the glow on, waits, then tweens the glow together with the closing layer; when
 * the tween ends, it starts theEnd. `fading` guards this path, and checkScene looks for the same
 * nodes that these steps use.
 */
#include "game/stages/chapter5.hpp"

#include "engine/core/node.hpp"
#include "engine/script/tween.hpp"
#include "game/panels/memories.hpp"

namespace story {

using engine::Node;

void chapter5::onLastItem(int select) {
    if (!scrollSnap) return;
    const int n = scrollSnap->pageCount();
    if (select == 1) {
        Node* p = page(1);
        // The stage runs the memories, so they last as long as it does.
        if (auto* memories = p ? p->getComponent<Memories>() : nullptr)
            engine::startRoutine(this, memories->init());
    } else if (select == n - 1 && !fading) {
        // Set before the routine starts and not cleared here, so settling on the last page again
        // during the ending cannot start a second one.
        fading = true;
        engine::startRoutine(this, fade());
    }
}

engine::Routine chapter5::fade() {
    if (glow_Color) glow_Color->setEnabled(true);
    co_await engine::wait(kGlowFirst);
    // Looked up after the wait, with the scroller tested again. Without a closing layer the tween
    // still runs, so theEnd is reached all the same.
    Node* last = page(scrollSnap ? scrollSnap->pageCount() - 1 : -1);
    engine::Ref<engine::FadeGroup> closing =
        last && last->childCount() > 1 ? last->child(1)->getComponent<engine::FadeGroup>() : nullptr;
    engine::tween(this, 0, 1, kClosingSeconds)
        .ease(engine::Ease::InOutQuad)
        .onUpdate([this, closing](float v) {
            if (closing) closing->alpha = v;
            // Halfway the layer is at 0.5 and the glow at 1 and 0.65; at the end the glow is at 2
            // and 0.5.
            if (glow_Color) glow_Color->setAmountThres(2 * v, 0.8f - 0.3f * v);
        })
        .onComplete([this] { engine::startRoutine(this, theEnd()); });
}

void chapter5::checkScene(const chapter5& stage, engine::ContractReport& report) {
    report.requireOff("glow_Color", stage.glow_Color.get(), "the camera's glow of the ending",
                      "the ending raises it");
    PageScroller* scroller = stage.pageScroller();
    if (!scroller) return;
    const auto pages = scroller->pages();
    const int n = static_cast<int>(pages.size());
    // The count is tested first, so pages[1] is read only when it exists.
    if (n < 2 || !pages[1]->getComponent<Memories>())
        report.fail("scrollSnap", "page 1 must carry the Memories the stage starts there");
    Node* last = n > 0 ? pages[static_cast<size_t>(n - 1)] : nullptr;
    auto* closing =
        last && last->childCount() > 1 ? last->child(1)->getComponent<engine::FadeGroup>() : nullptr;
    if (!closing)
        report.fail("scrollSnap", "the last page needs the closing layer, a fade group, on its child 1");
    else if (closing->alpha != 0)
        report.fail("scrollSnap",
                    "the last page's closing layer must start at alpha 0: the ending fades it in");
}

}  // namespace story
