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
    /// Draw the sprite as a border: only the pieces of it around its clear middle (Texture::border),
    /// each where it lies in the whole picture, so that a frame laid over the screen does not cost
    /// a screen of blended pixels. The look is the same: what is left out would have drawn nothing.
    /// An image with a material of its own, a sprite with mip levels or one without a clear middle
    /// is drawn whole.
    bool border = false;

    /// Sizes the rect to the sprite's pixel size (needs the renderer's textures).
    void setNativeSize();
};

}  // namespace engine
