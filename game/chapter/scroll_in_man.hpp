// A page gate for scroll-in panels: when the page scroller reports one of the listed pages, it
// locks the scroller and hooks that page's scrolls and drags to the page's ScrollIn panel, which
// hands the scroller back when its pictures are in. Bind ifOnScroll to the page-settled event.
// Each listed page is gated once; a page without a ScrollIn is left alone.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "game/chapter/page_scroller.hpp"

namespace story {

class ScrollInMan : public engine::Component {
public:
    /// The chapter's page scroller.
    engine::Ref<PageScroller> scrollSnap;
    /// Pages that hold a ScrollIn panel; an index leaves the list when its page is gated.
    std::vector<int> onScroll;

    void ifOnScroll(int i);
};

}  // namespace story
