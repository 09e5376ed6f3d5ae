/*
 * Makes the calendar and memories panels reachable by string name: fields lead to data members,
 * properties to a getter and setter pair, and ops to calls. The strings are separate from the C++
 * identifiers, so renaming a member leaves its registered name as it was.
 */
#include "engine/script/routine.hpp"
#include "game/chapter/chapter.hpp"
#include "game/panels/calendar.hpp"
#include "game/panels/memories.hpp"
#include "game/panels/panel_types.hpp"

namespace story {

void registerCalendarPanelTypes(engine::TypeRegistry& types) {
    // The marker's cell is a property because no cell number is kept: it is worked out from the
    // marker's position on each read.
    types.add<Calendar>("Calendar")
        .field("text", &Calendar::text)
        .field("button", &Calendar::button)
        .field("calendar", &Calendar::calendar)
        .property("markerCell", &Calendar::markerCell, &Calendar::setMarkerCell)
        .property("cardPosition", &Calendar::cardPosition, &Calendar::setCardPosition)
        .property("cardRotation", &Calendar::cardRotation, &Calendar::setCardRotation)
        .op("one", &Calendar::one)
        .op("two", &Calendar::two)
        .op("three", &Calendar::three);

    // The stage runs the sequence as its own routine; scene data names the stage that runs it
    // (null: the panel runs it itself).
    types.add<Memories>("Memories")
        .field("memories", &Memories::memories)
        .field("memory", &Memories::memory)
        .field("blur", &Memories::blur)
        .field("currIndex", &Memories::currIndex)
        .field("s", &Memories::s)
        .field("distance", &Memories::distance)
        .op("init", [](Memories& m, Chapter* stage) {
            // The cast gives both arms of the conditional the common base type, which it needs to
            // compile.
            engine::Component* runner = stage ? static_cast<engine::Component*>(stage) : &m;
            engine::startRoutine(runner, m.init());
        });
}

}  // namespace story
