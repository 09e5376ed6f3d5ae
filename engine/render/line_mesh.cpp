#include "engine/render/line_mesh.hpp"

#include <cmath>

#include "engine/render/line_graphic.hpp"

namespace engine {

namespace {

float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
Vec2 normalized(Vec2 v) {
    float l = v.length();
    return l > 0 ? v * (1 / l) : Vec2{};
}

// A mitre may reach this many half widths from its point; past that the corner is bevelled.
constexpr float mitreLimit = 2;

}  // namespace

void appendLineTriangles(const std::vector<Vec2>& input, float width, Color color,
                         std::vector<Vertex2D>& out) {
    if (!(width > 0) || !std::isfinite(width)) return;
    // Repeated points give no direction; leave them and anything not finite out.
    std::vector<Vec2> pts;
    pts.reserve(input.size());
    for (Vec2 p : input) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        if (pts.empty() || (p - pts.back()).length() > 1e-5f) pts.push_back(p);
    }
    if (pts.size() < 2) return;

    const float half = width * 0.5f;
    const size_t segments = pts.size() - 1;
    std::vector<Vec2> dirs(segments), normals(segments);
    std::vector<float> along(pts.size(), 0);
    for (size_t i = 0; i < segments; ++i) {
        dirs[i] = normalized(pts[i + 1] - pts[i]);
        normals[i] = {-dirs[i].y, dirs[i].x};
        along[i + 1] = along[i] + (pts[i + 1] - pts[i]).length();
    }
    const float total = along.back();

    auto vertex = [&](Vec2 p, size_t at, float v) { return Vertex2D{p, {along[at] / total, v}, color}; };
    // Left and right corners of the segment starting at the previous point's end.
    Vec2 left = pts[0] + normals[0] * half, right = pts[0] - normals[0] * half;
    for (size_t i = 0; i < segments; ++i) {
        size_t end = i + 1;
        Vec2 endLeft, endRight;
        Vec2 nextLeft, nextRight;
        bool bevel = false;
        if (end == segments) {
            endLeft = pts[end] + normals[i] * half;
            endRight = pts[end] - normals[i] * half;
        } else {
            Vec2 mitre = normalized(normals[i] + normals[end]);
            float reach = dot(mitre, normals[i]);  // cosine of half the turn
            if (reach > 1 / mitreLimit) {
                endLeft = nextLeft = pts[end] + mitre * (half / reach);
                endRight = nextRight = pts[end] - mitre * (half / reach);
            } else {
                bevel = true;
                endLeft = pts[end] + normals[i] * half;
                endRight = pts[end] - normals[i] * half;
                nextLeft = pts[end] + normals[end] * half;
                nextRight = pts[end] - normals[end] * half;
            }
        }
        out.push_back(vertex(left, i, 0));
        out.push_back(vertex(right, i, 1));
        out.push_back(vertex(endRight, end, 1));
        out.push_back(vertex(left, i, 0));
        out.push_back(vertex(endRight, end, 1));
        out.push_back(vertex(endLeft, end, 0));
        if (bevel) {
            // The outer side of the turn is the one the line bends away from.
            bool turnsLeft = cross(dirs[i], dirs[end]) > 0;
            out.push_back(vertex(pts[end], end, 0.5f));
            out.push_back(turnsLeft ? vertex(endRight, end, 1) : vertex(endLeft, end, 0));
            out.push_back(turnsLeft ? vertex(nextRight, end, 1) : vertex(nextLeft, end, 0));
        }
        left = nextLeft, right = nextRight;
    }
}

void buildLineMesh(const LineGraphic& line, GraphicMesh& out) {
    out.clear();
    appendLineTriangles(line.points, line.width, line.color, out.triangles);
}

}  // namespace engine
