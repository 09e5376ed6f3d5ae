// Registers the page scroller, its gates and helpers with the scene-data registry:
// PageScroller (with the MovementDirection enum "Horizontal" / "Vertical"), DisableOnScene,
// FadePointer, FadeLastImage, ScrollInMan and ScrollIn. In data, ScrollToSnapPosition takes
// [index, duration]: the turn always eases in-out cubic, so no interpolator is written.
#pragma once

#include "engine/data/registry.hpp"

namespace story {

void registerPageTypes(engine::TypeRegistry& types);

}  // namespace story
