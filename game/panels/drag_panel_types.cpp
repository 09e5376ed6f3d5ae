/*
 * Registers the three panels played by dragging or swinging, giving the registry their references,
 * their running state and the handlers that input events call. The handlers share that state, so a
 * value written through the registry changes what they do next.
 */
#include "engine/input/input_types.hpp"
#include "game/chapter/page_scroller.hpp"
#include "game/panels/baseball.hpp"
#include "game/panels/book.hpp"
#include "game/panels/panel_types.hpp"
#include "game/panels/scissor.hpp"

namespace story {

// The state the code keeps (finished, hit, currTime) is listed too, so that scripts and tests can
// read it back; scenes leave it at its defaults.
void registerDragPanelTypes(engine::TypeRegistry& types) {
    types.add<Scissor>("Scissor")
        .contract(scrollerAboveContract<Scissor>)
        .field("scisFront", &Scissor::scisFront)
        .field("scisBack", &Scissor::scisBack)
        .field("pola1", &Scissor::pola1)
        .field("pola2", &Scissor::pola2)
        .field("bg", &Scissor::bg)
        .field("finished", &Scissor::finished)
        .op("BeginDrag", &Scissor::BeginDrag)
        .op("Drag", &Scissor::Drag)
        .op("Drop", &Scissor::Drop);

    // With `finished` written as true, Drop returns at once: no snap and no release of the page.
    types.add<Book>("Book")
        .contract(scrollerAboveContract<Book>)
        .field("book", &Book::book)
        .field("finished", &Book::finished)
        .op("enableOn", &Book::enableOn)
        .op("Drag", &Book::Drag)
        .op("Drop", &Book::Drop);

    // A currTime of 3.5 or more brings a throw on the next update. Writing `hit` only bends the
    // ball's flight; the page turn comes from doneHit, which ButtonHit starts.
    types.add<Baseball>("Baseball")
        .contract(scrollerAboveContract<Baseball>)
        .field("pan", &Baseball::pan)
        .field("baseball", &Baseball::baseball)
        .field("hitter", &Baseball::hitter)
        .field("pitcher", &Baseball::pitcher)
        .field("currTime", &Baseball::currTime)
        .field("hit", &Baseball::hit)
        .op("ButtonHit", &Baseball::ButtonHit)
        .op("valuechanged", &Baseball::valuechanged);
}

}  // namespace story
