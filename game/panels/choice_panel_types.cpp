#include "game/panels/panel_types.hpp"

namespace story {

void registerChoicePanelTypes(engine::TypeRegistry& types) {
    (void)types;
}

}  // namespace story
