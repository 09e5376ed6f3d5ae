// The book panel: the reader drags a book into its gap on the shelf. Put it on the book image, a
// child of a page (scroller -> content -> page -> book) whose scroller is switched off in the
// scene, with the book's node inactive; bind enableOn to the page event of the scroller that
// shows the shelf, and Drag and Drop to the book's input hook. The book sits under the finger;
// a drop within 40 units across and 60 up or down of its place snaps it there, takes the heat
// haze off, and 1.2 s later switches the page scroller on and turns it to its page 1.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/input/pointer_event.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/script/routine.hpp"

namespace story {

class Book : public engine::Component {
public:
    /// The page scroller it hands back to is this many levels up (it sits on a node of its page).
    static constexpr int kScrollerLevels = 3;
    /// Where the book belongs, as its anchored position.
    static constexpr engine::Vec2 destination{-51, -24};
    /// Half-widths of the drop window around it, both strict.
    static constexpr float kReachX = 40;
    static constexpr float kReachY = 60;
    /// Seconds between the accepted drop and the scroller being switched on.
    static constexpr float kReleaseDelay = 1.2f;

    /// The book image: this component's own node.
    engine::Ref<engine::Image> book;
    /// Set once the drop is accepted; later drops are ignored.
    bool finished = false;
    engine::Ref<engine::Camera> main;

    /// Shows the book when page 1 settles; any other page leaves it as it is.
    void enableOn(int i);
    /// One drag event: the book jumps under the finger.
    void Drag(const engine::PointerEvent& eventdata);
    /// The release: close enough to its place, the book snaps in and the panel is done.
    void Drop(const engine::PointerEvent& eventdata);

protected:
    void start() override;

private:
    engine::Routine done();
};

}  // namespace story
