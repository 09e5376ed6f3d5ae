/*
 * Makes the star, the constellation and the panel that holds the constellations known to the type
 * registry under string names. Members are tied to their names by pointer, so renaming a C++
 * member without changing its string leaves the registered name as it was.
 */
#include "engine/render/fade_group.hpp"
#include "engine/render/line_graphic.hpp"
#include "engine/ui/animator.hpp"
#include "game/chapter/page_scroller.hpp"
#include "game/panels/interactive_stars.hpp"
#include "game/panels/panel_types.hpp"
#include "game/panels/star.hpp"
#include "game/panels/star_graph.hpp"

namespace story {

void registerStarPanelTypes(engine::TypeRegistry& types) {
    types.add<star>("star")
        .field("rectNode", &star::rectNode)
        .field("animator", &star::animator)
        .field("connectedTo", &star::connectedTo)
        .op("setConnected", &star::setConnected)
        .op("setNormal", &star::setNormal);

    // Only the two operations are registered; subscribeDone and selected can be reached from C++
    // alone.
    types.add<StarGraph>("StarGraph")
        .field("lines", &StarGraph::lines)
        .field("canvasGroup", &StarGraph::canvasGroup)
        .op("init", &StarGraph::init)
        .op("clickStar", &StarGraph::clickStar);

    types.add<InteractiveStars>("InteractiveStars")
        .contract(scrollerAboveContract<InteractiveStars>)
        .field("starGraphs", &InteractiveStars::starGraphs)
        .op("init", &InteractiveStars::init);
}

}  // namespace story
