/*
 * Narrows page reports down to a single lock per listed page, recording an index only once a
 * scroller was found to lock.
 */
#include "game/chapter/disable_on_scene.hpp"

#include <algorithm>

#include "game/chapter/page_scroller.hpp"

namespace story {

void DisableOnScene::checkDisable(int i) {
    if (std::find(disableScenes.begin(), disableScenes.end(), i) == disableScenes.end()) return;
    if (disabledAlready.count(i)) return;
    auto* scroller = getComponent<PageScroller>();
    if (!scroller) return;
    scroller->active = false;
    disabledAlready.insert(i);
}

}  // namespace story
