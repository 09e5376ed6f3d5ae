// An image: a sprite (a texture drawn over the node's rect) tinted by its colour.
#pragma once

#include "engine/core/object.hpp"
#include "engine/render/graphic.hpp"

namespace engine {

class Texture;

class Image : public Graphic {
public:
    Ref<Texture> sprite;
    /// Keep the sprite's aspect ratio inside the rect (letterboxed).
    bool preserveAspect = false;

    /// Sizes the rect to the sprite's pixel size (needs the renderer's textures).
    void setNativeSize();
};

}  // namespace engine
