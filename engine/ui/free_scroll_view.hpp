// A free scroll view: sits on a viewport rect node and pans its content rect node (a child of
// the viewport, or deeper) by drags and the scroll wheel, horizontally, vertically or both.
// The content is kept within bounds: a content larger than the viewport always covers it, a
// smaller one stays inside it. After a drag the content may glide on (inertia) and slows down.
// onValueChanged runs with the normalized position whenever the content moved. It draws nothing
// and clips nothing; destroying or disabling it mid-drag simply ends the panning.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/input/receivers.hpp"

namespace engine {

class FreeScrollView : public Component, public DragReceiver, public ScrollReceiver {
public:
    Ref<Node> content;
    bool horizontal = true;
    bool vertical = true;
    /// Keep moving after a drag is released, slowing down.
    bool inertia = true;
    /// The share of its speed the content keeps after one second of gliding.
    float decelerationRate = 0.135f;
    /// Canvas units moved per notch of the scroll wheel.
    float scrollSensitivity = 40;
    /// The normalized position after every change: x 0 = content's left edge at the viewport's,
    /// 1 = right edges together; y 0 = bottom edges together, 1 = top edges together.
    Signal<Vec2> onValueChanged;

    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 position);
    Vec2 velocity() const { return velocity_; }
    bool isDragging() const { return dragging_; }

    void onBeginDrag(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onEndDrag(const PointerEvent& e) override;
    void onScroll(const PointerEvent& e) override;

protected:
    void onDisable() override;
    void update() override;

private:
    struct Extent {
        Vec2 min, max;
    };
    /// The viewport and the content as boxes in the content parent's space.
    bool extents(Extent& view, Extent& box) const;
    /// Moves the content's anchored position to `target` as far as the bounds allow, along the
    /// enabled axes only; returns the new position and tells which axes the bounds held back.
    Vec2 moveContent(Vec2 target, bool* clampedX = nullptr, bool* clampedY = nullptr);
    /// The pointer in the content parent's space.
    bool pointerInContentSpace(const PointerEvent& e, Vec2& out) const;

    bool dragging_ = false;
    Vec2 pointerStart_{};
    Vec2 contentStart_{};
    Vec2 velocity_{};
    Vec2 previous_{};
    bool hasPrevious_ = false;
};

}  // namespace engine
