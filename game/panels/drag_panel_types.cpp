#include "game/panels/panel_types.hpp"

namespace story {

void registerDragPanelTypes(engine::TypeRegistry& types) {
    (void)types;
}

}  // namespace story
