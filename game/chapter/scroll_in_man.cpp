/*
 * Takes a page index, and if it is listed and the page has a panel, routes the page's input to
 * that panel and locks the scroller.
 */
#include "game/chapter/scroll_in_man.hpp"

#include <algorithm>

#include "engine/input/input_hook.hpp"
#include "game/chapter/scroll_in.hpp"

namespace story {

void ScrollInMan::ifOnScroll(int i) {
    auto it = std::find(onScroll.begin(), onScroll.end(), i);
    if (it == onScroll.end()) return;
    // The entry is used up even when the checks below find no scroller, page or panel.
    onScroll.erase(it);
    PageScroller* scroller = scrollSnap.get();
    if (!scroller || i < 0 || i >= scroller->pageCount()) return;
    engine::Node* page = scroller->snapChildren[static_cast<size_t>(i)].get();
    ScrollIn* panel = page ? page->getComponent<ScrollIn>() : nullptr;
    if (!panel) return;
    auto* hook = page->addComponent<engine::InputHook>();
    engine::Ref<ScrollIn> target(panel);
    hook->addEntry(engine::InputHookKind::Scroll).addListener([target](const engine::PointerEvent& e) {
        if (target) target->OnScroll(e);
    });
    hook->addEntry(engine::InputHookKind::Drag).addListener([target](const engine::PointerEvent& e) {
        if (target) target->onDrag(e);
    });
    // Locked last, so a page without a panel to hand the scroller back stays free.
    scroller->active = false;
}

}  // namespace story
