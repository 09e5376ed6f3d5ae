// Runs scene-data bindings when one page is reached: the page-settled event reports every page,
// and a binding such as a component's setEnabled must run on one page only. Bind check to the
// page scroller's page-settled event and bind `reached` to what that page does (chapter one
// switches its scroller off on the walk page, and the walk switches it on again).
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/signal.hpp"

namespace story {

class OnPageReached : public engine::Component {
public:
    /// The page index to wait for.
    int page = 0;
    /// Fired when `page` is reported, at most once.
    engine::Signal<> reached;

    /// Fires `reached` when i is `page` and it has not fired before.
    void check(int i);

private:
    bool fired = false;
};

}  // namespace story
