// A line drawn through a list of 2D points in the node's local space, with a width.
#pragma once

#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/graphic.hpp"

namespace engine {

class LineGraphic : public Graphic {
public:
    LineGraphic() { touchTarget = false; }
    std::vector<Vec2> points;
    float width = 4;
};

}  // namespace engine
