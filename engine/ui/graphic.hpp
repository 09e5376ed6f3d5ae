// Graphics: the drawable elements of a canvas (images, text labels, line
// graphics). Each has a colour, an optional material and a touch-target flag
// that says whether it catches touches. Graphics draw in hierarchy order,
// later siblings on top.
#pragma once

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

    /// The material the graphic draws through; empty means the default one.
    Material* material() const { return material_.get(); }
    void setMaterial(Material* m) { material_ = m; }

    /// True when a point in world (canvas) space lies inside the node's rect.
    bool containsWorldPoint(Vec2 world) const;

private:
    Ref<Material> material_;
};

}  // namespace engine
