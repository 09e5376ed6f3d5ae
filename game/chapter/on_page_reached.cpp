/*
 * Passes one page's first report on, flagged before handlers can re-enter.
 */
#include "game/chapter/on_page_reached.hpp"

namespace story {

void OnPageReached::check(int i) {
    if (i != page || fired) return;
    fired = true;
    reached.invoke();
}

}  // namespace story
