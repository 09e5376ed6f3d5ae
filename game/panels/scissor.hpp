// The scissor panel: the reader drags a pair of scissors up through a photo and cuts it in two.
// Put it on the front scissor image, a child of a page (scroller -> content -> page -> scissors),
// and bind BeginDrag, Drag and Drop to the input hook on that node. Each drag event closes a
// frame-time share of the gap to the finger; the photo halves tilt apart and the background
// darkens with the progress. A release above the finishing height ends the cut: the heat haze
// goes, the scissors stop catching touches, and 0.3 s later the held scroller opens one page on.
// It does not lock the scroller: a page gate or the stage does that beforehand.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/input/pointer_event.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/script/routine.hpp"

namespace story {

class Scissor : public engine::Component {
public:
    /// The page scroller it hands back to is this many levels up (it sits on a node of its page).
    static constexpr int kScrollerLevels = 3;
    /// Seconds between the accepted cut and the scroller's release.
    static constexpr float kReleaseDelay = 0.3f;

    /// The front scissor image: this component's own node, dragged by the reader.
    engine::Ref<engine::Image> scisFront;
    /// The back scissor image, behind the photo; follows the front one's height.
    engine::Ref<engine::Image> scisBack;
    /// The photo's left and right halves.
    engine::Ref<engine::Image> pola1;
    engine::Ref<engine::Image> pola2;
    /// The background, darkened as the cut goes on.
    engine::Ref<engine::Image> bg;

    /// The scissors' anchored height when the panel started.
    float startY = 0;
    /// Its vertical part is the finishing height: a release strictly above it ends the cut.
    static constexpr engine::Vec2 destination{0, -200};
    /// The halves' rotations at full progress, degrees about the axis facing the viewer.
    static constexpr engine::Vec3 leftTarget{0, 0, -2.8f};
    static constexpr engine::Vec3 rightTarget{0, 0, 9.8f};
    /// The background's colour at full progress.
    static constexpr engine::Color black{0, 0, 0, 0.3f};
    /// Set once the cut is accepted; later drops are ignored.
    bool finished = false;
    engine::Ref<engine::Camera> main;

    /// A drag starts: the snipping plays.
    void BeginDrag(const engine::PointerEvent& eventdata);
    /// One drag event: the scissors trail the finger upward or downward, and the cut follows.
    void Drag(const engine::PointerEvent& eventdata);
    /// The release: the snipping stops, and above the finishing height the cut is done.
    void Drop(const engine::PointerEvent& eventdata);

    /// The cut's progress from the scissors' current height: 0 at the start, 1 at the finish
    /// (not clamped; every use clamps it).
    float progress() const;

protected:
    void start() override;

private:
    void setAnimators(bool on);
    engine::Routine done();
};

}  // namespace story
