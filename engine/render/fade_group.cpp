/*
 * Each query walks from a node up through its parents and folds the flags of every enabled group
 * it meets into one answer.
 */
#include "engine/render/fade_group.hpp"

namespace engine {

namespace {

template <class F>
void forEachGroupAbove(const Node* node, F&& f) {
    for (const Node* n = node; n; n = n->parent())
        for (FadeGroup* g : n->getComponents<FadeGroup>())
            if (g->enabled()) f(*g);
}

}  // namespace

float FadeGroup::effectiveAlpha(const Node* node) {
    // Stays 1 when no enabled group is met; nested groups of 0.5 and 0.5 give 0.25.
    float a = 1;
    forEachGroupAbove(node, [&](const FadeGroup& g) { a *= clamp01(g.alpha); });
    return a;
}

bool FadeGroup::allowsInteraction(const Node* node) {
    bool ok = true;
    forEachGroupAbove(node, [&](const FadeGroup& g) { ok = ok && g.interactable; });
    return ok;
}

bool FadeGroup::allowsHits(const Node* node) {
    bool ok = true;
    forEachGroupAbove(node, [&](const FadeGroup& g) { ok = ok && g.blocksInput; });
    return ok;
}

}  // namespace engine
