/*
 * Looks the source up on every call and keeps no pointer between scene loads.
 */
#include "game/home/music_source.hpp"

#include "engine/input/event_system.hpp"

namespace story {

engine::AudioSource* musicSource() {
    engine::EventSystem* events = engine::EventSystem::current();
    return events ? events->node()->getComponent<engine::AudioSource>() : nullptr;
}

}  // namespace story
