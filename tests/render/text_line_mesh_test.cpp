// Line meshes: how many triangles a polyline becomes, how wide it is, and how its corners join.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/render/line_graphic.hpp"
#include "engine/render/line_mesh.hpp"

using namespace engine;

namespace {

float distanceToLine(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 d = b - a;
    return std::fabs((p.x - a.x) * d.y - (p.y - a.y) * d.x) / d.length();
}

bool hasVertexAt(const std::vector<Vertex2D>& v, Vec2 p) {
    for (const Vertex2D& x : v)
        if ((x.position - p).length() < 1e-3f) return true;
    return false;
}

TEST(LineMesh, TrianglesPerSegmentAndJoin) {
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        std::vector<Vec2> points;
        float width;
        size_t vertices;
    };
    const Case cases[] = {
        {"no points", {}, 4, 0},
        {"one point", {{1, 1}}, 4, 0},
        {"two equal points", {{1, 1}, {1, 1}}, 4, 0},
        {"no width", {{0, 0}, {10, 0}}, 0, 0},
        {"negative width", {{0, 0}, {10, 0}}, -3, 0},
        {"one segment", {{0, 0}, {10, 0}}, 4, 6},
        {"repeated and non-finite points are skipped", {{0, 0}, {0, 0}, {nan, 1}, {10, 0}}, 4, 6},
        {"right angle: mitred", {{0, 0}, {100, 0}, {100, 100}}, 10, 12},
        {"gentle zigzag: mitred", {{0, 0}, {10, 5}, {20, 0}, {30, 5}}, 2, 18},
        {"hairpin: bevelled", {{0, 0}, {100, 0}, {0, 10}}, 10, 15},
        {"straight back: bevelled", {{0, 0}, {100, 0}, {0, 0}}, 10, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Vertex2D> out;
        appendLineTriangles(c.points, c.width, {0.2f, 0.4f, 0.6f, 0.8f}, out);
        EXPECT_EQ(out.size(), c.vertices);
        for (const Vertex2D& v : out) {
            EXPECT_EQ(v.color, (Color{0.2f, 0.4f, 0.6f, 0.8f}));
            EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
            EXPECT_GE(v.uv.x, 0);
            EXPECT_LE(v.uv.x, 1);
        }
    }
}

TEST(LineMesh, SegmentHasTheWidthAndCornersMeetAtTheMitre) {
    std::vector<Vertex2D> one;
    appendLineTriangles({{10, 20}, {40, 60}}, 6, Color::white(), one);
    ASSERT_EQ(one.size(), 6u);
    for (const Vertex2D& v : one) EXPECT_NEAR(distanceToLine(v.position, {10, 20}, {40, 60}), 3, 1e-4f);
    // Both ends are covered: the two triangles span the segment's whole length.
    EXPECT_TRUE(hasVertexAt(one, {10 - 3 * 0.8f, 20 + 3 * 0.6f}));
    EXPECT_TRUE(hasVertexAt(one, {40 + 3 * 0.8f, 60 - 3 * 0.6f}));

    // A right-angle turn: both segments end on the same outer and inner mitre points, leaving no gap.
    std::vector<Vertex2D> corner;
    appendLineTriangles({{0, 0}, {100, 0}, {100, 100}}, 10, Color::white(), corner);
    ASSERT_EQ(corner.size(), 12u);
    std::vector<Vertex2D> first(corner.begin(), corner.begin() + 6), second(corner.begin() + 6, corner.end());
    for (Vec2 p : {Vec2{95, 5}, Vec2{105, -5}}) {
        EXPECT_TRUE(hasVertexAt(first, p));
        EXPECT_TRUE(hasVertexAt(second, p));
    }
    // u runs along the line: the corner is halfway.
    for (const Vertex2D& v : corner)
        if ((v.position - Vec2{95, 5}).length() < 1e-3f) {
            EXPECT_NEAR(v.uv.x, 0.5f, 1e-4f);
        }

    // A hairpin gets a bevel triangle on the outer side (after the first segment) instead of a spike.
    std::vector<Vertex2D> hairpin;
    appendLineTriangles({{0, 0}, {100, 0}, {0, 10}}, 10, Color::white(), hairpin);
    ASSERT_EQ(hairpin.size(), 15u);
    for (const Vertex2D& v : hairpin) EXPECT_LE(v.position.x, 105.001f);
    for (size_t i = 6; i < 9; ++i) EXPECT_LE((hairpin[i].position - Vec2{100, 0}).length(), 5.001f);
}

TEST(LineMesh, LineGraphicDrawsItsPointsInItsColour) {
    World world;
    Node* node = world.createNode("line");
    auto* line = node->addComponent<LineGraphic>();
    line->points = {{0, 0}, {50, 0}, {50, 50}};
    line->width = 8;
    line->color = {1, 0.5f, 0, 1};
    GraphicMesh mesh;
    mesh.quads.resize(3);  // stale content is cleared
    buildLineMesh(*line, mesh);
    EXPECT_TRUE(mesh.quads.empty());
    EXPECT_EQ(mesh.atlas, nullptr);
    ASSERT_EQ(mesh.triangles.size(), 12u);
    for (const Vertex2D& v : mesh.triangles) EXPECT_EQ(v.color, line->color);
}

}  // namespace
