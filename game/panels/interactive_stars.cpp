#include "game/panels/interactive_stars.hpp"

#include "game/chapter/page_scroller.hpp"

namespace story {

void InteractiveStars::awake() {
    // Constellations missing from the data are passed over, so the rest still chain to the end.
    std::vector<engine::Ref<StarGraph>> present;
    for (auto& g : starGraphs)
        if (g) present.push_back(g);
    for (size_t i = 0; i + 1 < present.size(); ++i) {
        engine::Ref<StarGraph> next = present[i + 1];
        present[i]->subscribeDone([next] {
            if (next) next->init();
        });
    }
    if (present.empty()) return;
    engine::Ref<InteractiveStars> self = this;
    present.back()->subscribeDone([self] {
        if (self) self->done();
    });
}

void InteractiveStars::init() {
    if (started_) return;
    started_ = true;
    for (auto& g : starGraphs)
        if (g) {
            g->init();
            return;
        }
    // Nothing to play: the page is not kept locked.
    done();
}

void InteractiveStars::done() {
    auto* scroller = pageScrollerAbove(node(), kScrollerLevels);
    if (!scroller) return;
    scroller->handBackAndTurnTo(node()->siblingIndex() + 1);
}

}  // namespace story
