/*
 * Three handlers share one helper, which swaps the sprite of the Image on this component's own
 * node and does nothing when there is none.
 */
#include "game/panels/stuffies.hpp"

#include "engine/render/image.hpp"

namespace story {

void Stuffies::cat() { show(cats); }
void Stuffies::bear() { show(bears); }
void Stuffies::lion() { show(lions); }

void Stuffies::show(const engine::Ref<engine::Texture>& picture) {
    if (auto* image = getComponent<engine::Image>()) image->sprite = picture;
}

}  // namespace story
