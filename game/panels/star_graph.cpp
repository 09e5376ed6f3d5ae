#include "game/panels/star_graph.hpp"

#include "engine/script/easing.hpp"
#include "game/panels/star.hpp"

namespace story {

namespace {

void show(engine::FadeGroup* group, engine::Node* node, float v) {
    if (group) group->alpha = v;
    node->setLocalScale({v, v, v});
}

}  // namespace

void StarGraph::init() {
    engine::Ref<engine::FadeGroup> group = canvasGroup;
    if (group) group->blocksInput = false;
    show(group.get(), node(), 0);
    node()->setActive(true);
    // A second call restarts the appearance rather than running two at once. The tweens are
    // this component's, so they never run once it is gone.
    appear_.cancel();
    appear_ = engine::tween(this, 0, 1, kAppearSeconds)
                  .ease(engine::Ease::InQuad)
                  .onUpdate([this, group](float v) { show(group.get(), node(), v); })
                  .onComplete([this, group] {
                      show(group.get(), node(), 1);
                      if (group) group->blocksInput = true;
                  });
}

void StarGraph::clickStar(star* s) {
    if (!s) return;
    star* a = currentlySelected.get();
    if (a == s) {
        s->setNormal();
        currentlySelected.reset();
        return;
    }
    if (!a) {
        currentlySelected = s;
        s->setPressed();
        return;
    }
    // A pair is joined once: the first star stays selected and pressed.
    if (a->isConnectedTo(s)) return;
    connect(a, s);
    a->setConnected(s);
    s->setConnected(a);
    currentlySelected.reset();
}

void StarGraph::connect(star* one, star* two) {
    if (lines.empty()) return;
    // A line missing from the data still counts as drawn, so the constellation can close.
    if (engine::LineGraphic* line = lines.front().get()) {
        line->points = {one->anchor(), two->anchor()};
        line->node()->setActive(true);
    }
    lines.erase(lines.begin());
    if (lines.empty()) Done();
}

void StarGraph::Done() {
    engine::Ref<engine::FadeGroup> group = canvasGroup;
    if (group) group->blocksInput = false;
    engine::tween(this, 1, 0, kCloseSeconds)
        .delay(kCloseDelay)
        .ease(engine::Ease::OutQuad)
        .onUpdate([this, group](float v) { show(group.get(), node(), v); })
        .onComplete([this, group] {
            show(group.get(), node(), 0);
            done.invoke();
        });
}

}  // namespace story
