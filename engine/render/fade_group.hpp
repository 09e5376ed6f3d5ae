// A fade group: alpha, interactable and blocks-input flags that apply to a
// node and everything below it. Alphas of nested groups multiply; a group
// that is not interactable, or one below it, makes buttons and toggles under
// it ignore presses; a group whose blocks-input flag is off lets touches
// pass through everything under it.
#pragma once

#include "engine/core/component.hpp"

namespace engine {

class FadeGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksInput = true;

    /// The product of the alphas of every enabled group on `node` and above it.
    static float effectiveAlpha(const Node* node);
    /// False when an enabled group on `node` or above it is not interactable.
    static bool allowsInteraction(const Node* node);
    /// False when an enabled group on `node` or above it does not block input.
    static bool allowsHits(const Node* node);
};

}  // namespace engine
