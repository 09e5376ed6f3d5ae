/*
 * Hands the same registry to the five panel families in turn, each adding its own component types.
 */
#include "game/panels/panel_types.hpp"

namespace story {

void registerPanelTypes(engine::TypeRegistry& types) {
    registerDragPanelTypes(types);
    registerCalendarPanelTypes(types);
    registerStarPanelTypes(types);
    registerScrollPanelTypes(types);
    registerChoicePanelTypes(types);
}

}  // namespace story
