/*
 * Stacks a node's active rect children downward by reading each child's size and pivot and
 * overwriting its anchors, size and anchored position.
 */
#include "engine/ui/vertical_layout_group.hpp"

#include <vector>

namespace engine {

void VerticalLayoutGroup::layout() {
    Node* self = node();
    if (!self || !self->isRect()) return;
    std::vector<Node*> items;
    for (size_t i = 0; i < self->childCount(); ++i) {
        Node* c = self->child(i);
        if (c->activeSelf() && !c->isDestroying() && c->isRect()) items.push_back(c);
    }
    Vec2 area = self->size();
    float innerWidth = area.x - padding.left - padding.right;
    float innerHeight = area.y - padding.top - padding.bottom;

    // Depends on the enum's order, three columns to a row: MiddleRight is 5, so 5 % 3 = 2 gives
    // alignX 1 and 5 / 3 = 1 gives alignY 0.5.
    int a = static_cast<int>(childAlignment);
    float alignX = (a % 3) * 0.5f;  // left, centre, right
    float alignY = (a / 3) * 0.5f;  // upper, middle, lower

    float total = 0;
    for (Node* c : items) total += c->size().y;
    if (!items.empty()) total += spacing * static_cast<float>(items.size() - 1);

    float y = padding.top + alignY * (innerHeight - total);
    for (Node* c : items) {
        Vec2 s = c->size();
        if (setChildWidths) s.x = innerWidth;
        RectLayout& r = c->rect();
        r.anchorMin = r.anchorMax = {0, 1};
        r.sizeDelta = s;
        float x = padding.left + alignX * (innerWidth - s.x);
        // `y` counts down from the top while anchored positions count up, hence the minus: y 10,
        // height 40 and pivot.y 0.5 give -(10 + 20) = -30.
        r.anchoredPosition = {x + r.pivot.x * s.x, -(y + (1 - r.pivot.y) * s.y)};
        y += s.y + spacing;
    }
}

}  // namespace engine
