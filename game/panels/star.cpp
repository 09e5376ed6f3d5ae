/*
 * Keeps one star's list of joins and passes its state to the animator as triggers; without an
 * animator the joins are still recorded.
 */
#include "game/panels/star.hpp"

#include <algorithm>

namespace story {

void star::start() { rectNode = node(); }

void star::setConnected(star* s) {
    if (!s) return;
    // A repeated join adds no second entry but still fires the trigger.
    if (!isConnectedTo(s)) connectedTo.emplace_back(s);
    fire("Connected");
}

void star::setNormal() { fire(connectedTo.empty() ? "Normal" : "Connected"); }

void star::setPressed() { fire("Pressed"); }

bool star::isConnectedTo(const star* s) const {
    return s && std::any_of(connectedTo.begin(), connectedTo.end(),
                            [s](const engine::Ref<star>& c) { return c.get() == s; });
}

engine::Vec2 star::anchor() const {
    engine::Node* n = rectNode ? rectNode.get() : node();
    return n->anchoredPosition();
}

void star::fire(const char* trigger) {
    if (animator) animator->setTrigger(trigger);
}

}  // namespace story
