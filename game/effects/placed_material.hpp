// The material a UI image effect put on its image. Only its identity matters: parameters go to
// whatever material the image holds. Taking it off leaves the image alone when another effect
// has put its own material there since, so removing one effect and enabling the next on the
// same image in one step leaves the new one showing.
#pragma once

#include "engine/core/object.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"

namespace story {

class PlacedMaterial {
public:
    /// Puts `m` on the image, freeing the material this effect placed before.
    void place(engine::Image& image, engine::Material* m) {
        if (engine::Material* old = placed_.get()) engine::destroy(old);
        image.setMaterial(m);
        placed_ = m;
    }
    /// Takes the placed material off the image (if it is still there) and frees it.
    void remove(engine::Image* image) {
        engine::Material* own = placed_.get();
        if (image && own && image->material() == own) image->setMaterial(nullptr);
        if (own) engine::destroy(own);
        placed_.reset();
    }

private:
    engine::Ref<engine::Material> placed_;
};

}  // namespace story
