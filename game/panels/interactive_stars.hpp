// The star panel of a page: its constellations played one after the other, each starting as the
// previous one has closed, and the page scroller handed back when the last has faded out (the
// scroller is unlocked and turns to the next page). Put it on the page node (page -> content ->
// scroller) with `starGraphs` in playing order; whoever locks the page calls init() when it is
// reached. The chaining is set up when the component is created, so `starGraphs` must be in the
// scene data (or set before the node first becomes active). It does not lock the scroller.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "game/panels/star_graph.hpp"

namespace story {

class InteractiveStars : public engine::Component {
public:
    /// The page scroller it hands back to is this many levels up (it sits on its page).
    static constexpr int kScrollerLevels = 2;
    /// The page's constellations in playing order.
    std::vector<engine::Ref<StarGraph>> starGraphs;

    /// Shows the first constellation; the panel starts once, later calls do nothing.
    void init();

    bool started() const { return started_; }

protected:
    void awake() override;

private:
    void done();

    bool started_ = false;
};

}  // namespace story
