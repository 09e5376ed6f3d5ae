// Locks the page scroller on listed pages, so that the panel on such a page holds the reader
// until it hands the scroller back. Put it on the page scroller's own node and bind checkDisable
// to the scroller's page-settled event. Each listed page locks once; it never unlocks anything.
#pragma once

#include <set>
#include <vector>

#include "engine/core/component.hpp"

namespace story {

class DisableOnScene : public engine::Component {
public:
    /// Page indices on which the scroller is locked.
    std::vector<int> disableScenes;

    /// Clears the scroller's `active` when page i is listed and not handled before.
    void checkDisable(int i);

private:
    std::set<int> disabledAlready;
};

}  // namespace story
