#include "game/panels/panel_types.hpp"

namespace story {

void registerStarPanelTypes(engine::TypeRegistry& types) {
    (void)types;
}

}  // namespace story
