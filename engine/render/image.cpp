/*
 * Sizes an image's node to its sprite's pixels, doing nothing without a node or a sprite with a
 * size.
 */
#include "engine/render/image.hpp"

#include "engine/render/texture.hpp"

namespace engine {

void Image::setNativeSize() {
    Texture* t = sprite.get();
    if (!t || t->width() <= 0 || t->height() <= 0 || !node()) return;
    node()->makeRect();
    node()->setSize({static_cast<float>(t->width()), static_cast<float>(t->height())});
}

}  // namespace engine
