// A star of a constellation: remembers which stars it is joined to and plays its look on its
// animator ("Pressed" while it waits for a partner, "Connected" once joined, "Normal" at rest).
// Put it on every star node beside the Animator; the StarGraph above it decides when a tap joins
// two stars and calls setConnected on both. It takes no input itself: the star's Button does.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/animator.hpp"

namespace story {

class star : public engine::Component {
public:
    /// The star's own rect node, taken on its first frame; lines start and end at its anchored
    /// position.
    engine::Ref<engine::Node> rectNode;
    engine::Ref<engine::Animator> animator;
    /// The stars joined to this one, each once, in the order they were joined.
    std::vector<engine::Ref<star>> connectedTo;

    /// Records a join with `s` (once) and shows the joined look.
    void setConnected(star* s);
    /// Back to the resting look: "Normal" without joins, "Connected" with some.
    void setNormal();
    /// Fires "Pressed": the star waits for a partner.
    void setPressed();

    bool isConnectedTo(const star* s) const;
    /// Where lines to this star end: the rect node's anchored position (the star's own node
    /// before its first frame).
    engine::Vec2 anchor() const;

protected:
    void start() override;

private:
    void fire(const char* trigger);
};

}  // namespace story
