// A vertical layout group: stacks the active rect children of its node from top to bottom inside
// the node's rect, with padding, spacing and an alignment of the stack; optionally it makes every
// child as wide as the padded rect. It lays out when enabled and on every layout pass while
// enabled (ui_layout.hpp). It moves children by setting their anchors to the top-left corner and
// their anchored positions; it never resizes its own node or changes child heights.
#pragma once

#include "engine/core/component.hpp"
#include "engine/render/ui_layout.hpp"

namespace engine {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

enum class ChildAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class VerticalLayoutGroup : public LayoutController {
public:
    float spacing = 0;
    Padding padding;
    ChildAlignment childAlignment = ChildAlignment::UpperLeft;
    /// Each child's width becomes the rect's width less the left and right padding.
    bool setChildWidths = false;

    /// Places the children now.
    void layout() override;

protected:
    void onEnable() override { layout(); }
};

}  // namespace engine
