/*
 * Maps string names to the data and actions of the two choice panels, so they can be filled and
 * triggered through the registry.
 */
#include "game/chapter/page_scroller.hpp"
#include "game/panels/choose.hpp"
#include "game/panels/panel_types.hpp"
#include "game/panels/stuffies.hpp"

namespace story {

void registerChoicePanelTypes(engine::TypeRegistry& types) {
    // TurnBack and MoveOn test for themselves that their page was reported, so calling either by
    // name too early changes nothing.
    types.add<Choose>("Choose")
        .contract(scrollerAboveContract<Choose>)
        .field("endText", &Choose::endText)
        .field("endImg", &Choose::endImg)
        .field("bg", &Choose::bg)
        .field("turnback", &Choose::turnback)
        .field("TBbg", &Choose::TBbg)
        .op("TurnBack", &Choose::TurnBack)
        .op("MoveOn", &Choose::MoveOn);
    types.add<Stuffies>("Stuffies")
        .field("cats", &Stuffies::cats)
        .field("bears", &Stuffies::bears)
        .field("lions", &Stuffies::lions)
        .op("cat", &Stuffies::cat)
        .op("bear", &Stuffies::bear)
        .op("lion", &Stuffies::lion);
}

}  // namespace story
