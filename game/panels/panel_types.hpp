// The interactive panels' part of the scene-data registry. Each family of panels registers its
// components beside its code; registerPanelTypes is the one call for all of them.
#pragma once

#include "engine/data/registry.hpp"

namespace story {

void registerPanelTypes(engine::TypeRegistry& types);

/// The panels played by dragging a thing into place: Scissor, Book, Baseball.
void registerDragPanelTypes(engine::TypeRegistry& types);
/// The chapter-four calendar and the chapter-five rush of memories: Calendar, Memories.
void registerCalendarPanelTypes(engine::TypeRegistry& types);
/// The constellations: star, StarGraph, InteractiveStars.
void registerStarPanelTypes(engine::TypeRegistry& types);
/// The panels driven by scrolling or dragging on the page: SpeechBubbles, DriftApart, Walk.
void registerScrollPanelTypes(engine::TypeRegistry& types);
/// The panels of buttons: Choose, Stuffies.
void registerChoicePanelTypes(engine::TypeRegistry& types);

}  // namespace story
