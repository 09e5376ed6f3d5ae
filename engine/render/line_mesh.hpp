// Line meshes: a polyline through 2D points with a width, as triangles in the points' own space.
// Each segment is a quad (two triangles); where two segments meet they share mitred corners, and a
// turn too sharp for a mitre gets a bevel triangle on its outer side instead. Ends are square and flush
// with the end points. Fewer than two distinct points, or no width, draw nothing. buildLineMesh
// (quad.hpp) uses this for a LineGraphic.
#pragma once

#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/quad.hpp"

namespace engine {

/// Appends three vertices per triangle. uv runs u from 0 to 1 along the line, v from 0 on its left to 1
/// on its right.
void appendLineTriangles(const std::vector<Vec2>& points, float width, Color color,
                         std::vector<Vertex2D>& out);

}  // namespace engine
