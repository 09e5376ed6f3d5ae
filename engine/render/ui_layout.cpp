/*
 * Walks the node tree below each world root, applying enabled canvases and then enabled layout
 * controllers at a node before its children.
 */
#include "engine/render/ui_layout.hpp"

#include "engine/core/component.hpp"
#include "engine/render/canvas.hpp"

namespace engine {

namespace {

void layoutTree(Node* n) {
    // Returning here skips the whole subtree, so nothing below an inactive node is laid out.
    if (!n->activeSelf() || n->isDestroying()) return;
    for (Canvas* c : n->getComponents<Canvas>())
        if (c->enabled()) c->applyLayout();
    for (LayoutController* g : n->getComponents<LayoutController>())
        if (g->enabled()) g->layout();
    for (size_t i = 0; i < n->childCount(); ++i) layoutTree(n->child(i));
}

}  // namespace

UiLayout::UiLayout(World& world) : world_(world) {
    world.addPhaseHook(FramePhase::Input, [this] { layoutAll(); });
}

void UiLayout::layoutAll() {
    for (Node* r : world_.roots()) layoutTree(r);
}

}  // namespace engine
