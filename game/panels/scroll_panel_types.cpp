#include "game/panels/panel_types.hpp"

namespace story {

void registerScrollPanelTypes(engine::TypeRegistry& types) {
    (void)types;
}

}  // namespace story
