#include "game/panels/panel_types.hpp"

namespace story {

void registerCalendarPanelTypes(engine::TypeRegistry& types) {
    (void)types;
}

}  // namespace story
