// Graphics: the drawable elements of a canvas (images, text labels, line
// graphics). Each has a colour, an optional material and a touch-target flag
// that says whether it catches touches. Graphics draw in hierarchy order,
// later siblings on top.
#pragma once

#include <cstddef>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

class Material;

class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    /// Whether this graphic catches touches.
    bool touchTarget = true;

    /// The material the graphic draws through; empty means the default one. These are templates
    /// only so that this header needs no definition of Material: callers include the render
    /// layer's material header and call them as material() and setMaterial(m).
    template <class M = Material>
    M* material() const {
        return material_.get();
    }
    template <class M>
    void setMaterial(M* m) {
        material_ = Ref<Material>(m);
    }
    void setMaterial(std::nullptr_t) { material_.reset(); }

    /// True when a point in world (canvas) space lies inside the node's rect.
    bool containsWorldPoint(Vec2 world) const;

private:
    Ref<Material> material_;
};

}  // namespace engine
