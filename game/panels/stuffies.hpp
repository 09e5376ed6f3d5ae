// The stuffed-animal picker of the fair: the picture shows the cat, the bear or the lion the
// reader picks. Put it on the picture's image node and bind cat, bear and lion to three buttons.
// A pick only swaps the sprite, at once: size, colour and material stay; nothing is saved.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/texture.hpp"

namespace story {

class Stuffies : public engine::Component {
public:
    engine::Ref<engine::Texture> cats;
    engine::Ref<engine::Texture> bears;
    engine::Ref<engine::Texture> lions;

    void cat();
    void bear();
    void lion();

private:
    void show(const engine::Ref<engine::Texture>& picture);
};

}  // namespace story
